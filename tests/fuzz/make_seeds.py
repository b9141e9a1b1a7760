#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into corpus/<target>/.

Small, readable seeds that reach the interesting paths: deeply nested
multiparts, missing boundaries, endless header lines, truncated encoded
words, cut and over-long history files. Run again after changing it;
inputs found by fuzzing that once crashed are kept beside these as
regression cases (named crash-*), and this script leaves them alone.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


CRLF = "\r\n"


def msg(headers, body):
    return CRLF.join(headers) + CRLF + CRLF + CRLF.join(body)


top = "+OK message follows"
plain = msg([top, 'From: "Max Muster" <max@example.org>', "Subject: =?ISO-8859-1?Q?Gr=FC=DFe?=",
             "Date: Tue, 4 Jan 2000 17:03:12 +0100", "Message-ID: <m1@example.org>"],
            ["Zeile 1", "..punkt", "Zeile 3"])
mixed = msg([top, "From: a@b (Anna)", "Subject: Anhang",
             'Content-Type: multipart/mixed; boundary="XX"'],
            ["preamble", "--XX", "Content-Type: text/plain", "Content-Transfer-Encoding: quoted-printable", "",
             "Gr=FC=DFe_und_Dank=", "--XX", 'Content-Type: application/pdf; name="=?ISO-8859-1?Q?R=E4chnung?=.pdf"',
             "Content-Transfer-Encoding: base64", "", "JVBERi0xLjQK", "--XX--", "epilogue"])


def nested(depth):
    head = [top, "Subject: tief", 'Content-Type: multipart/mixed; boundary="b0"']
    body = []
    for i in range(1, depth + 1):
        body += ["--b%d" % (i - 1), 'Content-Type: multipart/alternative; boundary="b%d"' % i, ""]
    body += ["--b%d" % depth, "Content-Type: text/plain", "", "ganz innen", "--b%d--" % depth]
    return msg(head, body)


missing_boundary = msg([top, "Content-Type: multipart/mixed"], ["--", "----", "text"])
unterminated_part = msg([top, "Content-Type: multipart/mixed; boundary=q"],
                        ["--q", "Content-Type: text/plain", "never ends"])
endless_header = top + CRLF + "Subject: " + "x" * 20000
endless_folded = top + CRLF + "Subject: a" + (CRLF + " b") * 3000 + CRLF + CRLF + "body"
base64_body = msg([top, "Content-Transfer-Encoding: base64"], ["QUFB" * 300, "YQBi", "====", "!!!!"])
dates = msg([top, "Date: 4 Jan 00 09:05", "Date: Mon, 31 Apr 2000 10:00", "Date: 3 Foo 2000 10:00",
             "Date: 99999999999 Dec 99999 99999:99999"], ["x"])

for name, data in [("plain", plain), ("mixed", mixed), ("nested3", nested(3)), ("nested40", nested(40)),
                   ("missing_boundary", missing_boundary), ("unterminated_part", unterminated_part),
                   ("endless_header", endless_header), ("endless_folded", endless_folded),
                   ("base64_body", base64_body), ("dates", dates)]:
    write("preview", name, data)
    write("header_scan", name, data)

for name, data in [
    ("q_word", "=?ISO-8859-1?Q?Gr=FC=DFe_und_Dank?="),
    ("b_word", "=?ISO-8859-1?B?R3L832U=?="),
    ("utf8_word", "=?UTF-8?Q?Gr=C3=BC=C3=9Fe?="),
    ("folded_words", "=?ISO-8859-1?Q?a?=" + CRLF + " =?ISO-8859-1?Q?b?=" + CRLF + "\t=?iso-8859-1?q?c"),
    ("truncated_1", "=?ISO-8859-1?Q?abc"),
    ("truncated_2", "=?ISO-8859-1?"),
    ("truncated_3", "=?"),
    ("truncated_4", "=?ISO-8859-1?B?R3L"),
    ("qp_edges", "a=\r\nb=\rc=4G==41=" ),
    ("mime_header", 'Content-Type: multipart/mixed;' + CRLF + '\tboundary="----=_x"; name="a.pdf"' + CRLF +
     "Content-Transfer-Encoding: Quoted-Printable"),
    ("mime_unquoted", "Content-Type:text/html; name=x; boundary=y;" + CRLF + "Content-Type: text"),
]:
    write("decoders", name, data)

BANNER = ["*" * 46, "*** Diese Datei wurde durch Melder erzeugt ***",
          "***      Bitte NICHT manuell \xe4ndern!!!     ***", "*" * 46]


def history(records, stated=None, eol=CRLF):
    lines = BANNER + [str(len(records) if stated is None else stated), "1", "0"]
    for i, r in enumerate(records, 1):
        lines += ["-%d-" % i] + r
    lines.append("---")
    return eol.join(lines) + eol


rec = ["Max Muster", "04.01.2000   17:03", "946998180", "Gr\xfc\xdfe", "68 KB", "70000", "<m1@x>", "000001",
       "/home/u/.config/melder/MLD1A2B.TMP", "1", "0"]
absent = ["", "", "0", "", "", "0", "", "", "", "0", "1"]
write("history", "two_records", history([rec, absent]))
write("history", "lf_only", history([rec], eol="\n"))
write("history", "empty", history([]))
write("history", "cut", history([rec, rec])[:300])
write("history", "more_stated", history([rec], stated=70000))
write("history", "negative", history([rec], stated=-5))
write("history", "overlong_line", history([["x" * 1500] + rec[1:]]))
write("history", "overlong_preview", history([rec[:8] + ["/" + "p" * 400] + rec[9:]]))

write("ini", "normal", "[Account]\r\nHost=pop.example.org\r\nPort=110\r\nUser=hans\r\nUIDLSupport=1\r\n"
      "Version=122\r\n[Action]\r\nPoll=10\r\nDialogReadHeader=1\r\nMailPreview=5\r\n[DF\xdc]\r\nUse=0\r\n")
write("ini", "old_version", "[Account]\r\nVersion=100\r\n[Action]\r\nFiltering=1\r\n")
write("ini", "odd_lines", "; comment\r\n[Account\r\nHost\r\n=x\r\n[account]\r\nhost = a = b \r\n\r\n[]\r\n"
      "Poll=-99999999999999\r\nPort=70000\n")
