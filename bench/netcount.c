/* Counts what a process sends and receives over sockets, for comparing
 * two POP3 clients the same way whatever language they are written in.
 * Loaded with LD_PRELOAD; at exit it appends one line
 *   sent=<bytes> received=<bytes> lines=<line feeds sent>
 * to the file named by $NETCOUNT_FILE. The line feeds sent are the
 * commands of a line-oriented dialogue, i.e. its round trips. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/types.h>

static atomic_ullong sent_bytes, received_bytes, sent_lines;

static ssize_t (*real_send)(int, const void*, size_t, int);
static ssize_t (*real_recv)(int, void*, size_t, int);
static ssize_t (*real_sendto)(int, const void*, size_t, int, const struct sockaddr*, socklen_t);
static ssize_t (*real_recvfrom)(int, void*, size_t, int, struct sockaddr*, socklen_t*);

static void count_sent(const void* data, ssize_t n) {
    if (n <= 0) return;
    atomic_fetch_add(&sent_bytes, (unsigned long long)n);
    const char* p = data;
    unsigned long long lf = 0;
    for (ssize_t i = 0; i < n; ++i) lf += p[i] == '\n';
    atomic_fetch_add(&sent_lines, lf);
}

static void count_received(ssize_t n) {
    if (n > 0) atomic_fetch_add(&received_bytes, (unsigned long long)n);
}

ssize_t send(int fd, const void* buf, size_t len, int flags) {
    if (!real_send) real_send = dlsym(RTLD_NEXT, "send");
    ssize_t n = real_send(fd, buf, len, flags);
    count_sent(buf, n);
    return n;
}

ssize_t recv(int fd, void* buf, size_t len, int flags) {
    if (!real_recv) real_recv = dlsym(RTLD_NEXT, "recv");
    ssize_t n = real_recv(fd, buf, len, flags);
    count_received(n);
    return n;
}

ssize_t sendto(int fd, const void* buf, size_t len, int flags, const struct sockaddr* to, socklen_t tolen) {
    if (!real_sendto) real_sendto = dlsym(RTLD_NEXT, "sendto");
    ssize_t n = real_sendto(fd, buf, len, flags, to, tolen);
    count_sent(buf, n);
    return n;
}

ssize_t recvfrom(int fd, void* buf, size_t len, int flags, struct sockaddr* from, socklen_t* fromlen) {
    if (!real_recvfrom) real_recvfrom = dlsym(RTLD_NEXT, "recvfrom");
    ssize_t n = real_recvfrom(fd, buf, len, flags, from, fromlen);
    count_received(n);
    return n;
}

__attribute__((destructor)) static void report(void) {
    const char* path = getenv("NETCOUNT_FILE");
    if (!path || !*path) return;
    FILE* f = fopen(path, "a");
    if (!f) return;
    fprintf(f, "sent=%llu received=%llu lines=%llu\n", (unsigned long long)atomic_load(&sent_bytes),
            (unsigned long long)atomic_load(&received_bytes), (unsigned long long)atomic_load(&sent_lines));
    fclose(f);
}
