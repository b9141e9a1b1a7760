#include "state/mail_list.h"

#include <unistd.h>

#include <map>
#include <filesystem>
#include <unordered_map>
#include <utility>
#include <vector>

namespace melder {

// Lookups by UIDL and Message-ID must stay fast for mailboxes of many
// thousand messages (one lookup per message and check), and must return the
// first record in list order. Records are only ever appended, so a sequence
// number given at creation orders them exactly as the list does; each key
// maps to its records sorted by that number.
//
// Callers fill a fresh record's keys after CreateMailRecord. To spare them
// a KeysChanged call in that common case, new records wait in a pending
// list and are indexed with their current keys at the next lookup.
struct MailList::Index {
    struct Entry {
        uint64_t seq = 0;
        bool indexed = false;
        std::optional<std::string> uidl;       // keys as indexed
        std::optional<std::string> messageId;
    };
    // Records with one key, in list order. Usually one; a server that
    // repeats a Message-ID may make it many, so removal must stay cheap.
    using Bucket = std::map<uint64_t, MailHeaderRecord*>;

    uint64_t nextSeq = 0;
    std::unordered_map<const MailHeaderRecord*, Entry> entries;
    std::unordered_map<std::string, Bucket> byUidl;
    std::unordered_map<std::string, Bucket> byMessageId;
    std::vector<MailHeaderRecord*> pending;

    static void Insert(std::unordered_map<std::string, Bucket>& map, const std::string& key,
                       uint64_t seq, MailHeaderRecord* record) {
        map[key].emplace(seq, record);
    }

    static void Erase(std::unordered_map<std::string, Bucket>& map, const std::string& key, uint64_t seq) {
        auto it = map.find(key);
        if (it == map.end()) return;
        it->second.erase(seq);
        if (it->second.empty()) map.erase(it);
    }

    void Unindex(Entry& entry) {
        if (!entry.indexed) return;
        if (entry.uidl) Erase(byUidl, *entry.uidl, entry.seq);
        if (entry.messageId) Erase(byMessageId, *entry.messageId, entry.seq);
        entry.uidl.reset();
        entry.messageId.reset();
        entry.indexed = false;
    }

    void Reindex(MailHeaderRecord* record, Entry& entry) {
        Unindex(entry);
        // Empty keys are never looked up, so they are not indexed.
        if (record->uidl && !record->uidl->empty()) entry.uidl = record->uidl;
        if (record->messageId && !record->messageId->empty()) entry.messageId = record->messageId;
        if (entry.uidl) Insert(byUidl, *entry.uidl, entry.seq, record);
        if (entry.messageId) Insert(byMessageId, *entry.messageId, entry.seq, record);
        entry.indexed = true;
    }

    void FlushPending() {
        for (MailHeaderRecord* record : pending) {
            auto it = entries.find(record);
            // A record removed while pending is gone from entries; its
            // address may belong to a later record, which is then listed
            // again further on and indexed only once.
            if (it != entries.end() && !it->second.indexed) Reindex(record, it->second);
        }
        pending.clear();
    }
};

MailList::MailList() = default;
MailList::~MailList() { Clear(0); }

MailHeaderRecord* MailList::CreateMailRecord() {
    if (!index_) index_ = std::make_unique<Index>();
    auto* record = new (std::nothrow) MailHeaderRecord();
    if (!record) return nullptr;
    try {
        Index::Entry entry;
        entry.seq = index_->nextSeq++;
        index_->entries.emplace(record, std::move(entry));
        index_->pending.push_back(record);
    } catch (const std::bad_alloc&) {
        index_->entries.erase(record);
        delete record;
        return nullptr;
    }
    record->prev = tail_;
    if (tail_)
        tail_->next = record;
    else
        head_ = record;
    tail_ = record;
    ++size_;
    return record;
}

MailHeaderRecord* MailList::FindMailRecord(const std::string* key, int kind) const {
    // An empty key identifies nothing: records restored without a UIDL or
    // Message-ID carry empty texts and must not all match one another.
    if (!key || key->empty() || !index_) return nullptr;
    index_->FlushPending();
    const auto& map = kind == kKeyUidl ? index_->byUidl : index_->byMessageId;
    auto it = map.find(*key);
    if (it == map.end()) return nullptr;
    for (const auto& item : it->second) {
        // A key changed behind the list's back no longer counts.
        const auto& field = kind == kKeyUidl ? item.second->uidl : item.second->messageId;
        if (field && *field == *key) return item.second;
    }
    return nullptr;
}

void MailList::KeysChanged(MailHeaderRecord* record) {
    if (!record || !index_) return;
    auto it = index_->entries.find(record);
    if (it == index_->entries.end()) return;
    index_->Reindex(record, it->second);
}

bool MailList::MayDeletePreview(const std::string& path) const {
    namespace fs = std::filesystem;
    if (path.empty()) return false;
    auto directoryOf = [](fs::path p) {
        p = p.lexically_normal();
        std::string s = p.generic_string();
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        return s.empty() ? std::string(".") : s;
    };
    const fs::path file = fs::path(path).lexically_normal();
    const std::string name = file.filename().string();
    if (name.size() <= std::char_traits<char>::length(kPreviewPrefix) ||
        name.compare(0, std::char_traits<char>::length(kPreviewPrefix), kPreviewPrefix) != 0)
        return false;
    // Only a plain name directly inside the preview directory: after
    // normalisation a ".." that climbs out shows up in the parent.
    return directoryOf(file.parent_path()) == directoryOf(fs::path(previewDir_));
}

void MailList::RemoveMailRecord(MailHeaderRecord* record, int deleteFile) {
    if (!record) return;
    if (record->prev)
        record->prev->next = record->next;
    else
        head_ = record->next;
    if (record->next)
        record->next->prev = record->prev;
    else
        tail_ = record->prev;
    --size_;
    if (index_) {
        auto it = index_->entries.find(record);
        if (it != index_->entries.end()) {
            index_->Unindex(it->second);
            index_->entries.erase(it);
        }
    }
    if (deleteFile == 1 && !record->previewFile.empty() && MayDeletePreview(record->previewFile))
        ::unlink(record->previewFile.c_str());
    delete record;
}

void MailList::Clear(int deleteFile) {
    if (deleteFile == 1) {
        while (head_) RemoveMailRecord(head_, deleteFile);
    } else {
        while (head_) {
            MailHeaderRecord* next = head_->next;
            delete head_;
            head_ = next;
        }
        tail_ = nullptr;
        size_ = 0;
    }
    if (index_) {
        index_->pending.clear();
        index_->byUidl.clear();
        index_->byMessageId.clear();
        index_->entries.clear();
    }
}

}  // namespace melder
