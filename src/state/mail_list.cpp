#include "state/mail_list.h"

#include <unistd.h>

#include <algorithm>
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
// list and are indexed with their current keys at the next lookup or
// removal. Loading a large history thus costs no index work at all until
// the first check needs it.
struct MailList::Index {
    // Records with one key, in list order: nearly always one.
    using Bucket = std::vector<std::pair<uint64_t, MailHeaderRecord*>>;
    using Map = std::unordered_map<std::string, Bucket>;

    uint64_t nextSeq = 0;
    Map byUidl;
    Map byMessageId;
    std::vector<MailHeaderRecord*> pending;

    static const std::string* Insert(Map& map, const std::string& key, MailHeaderRecord* record) {
        auto it = map.try_emplace(key).first;
        Bucket& bucket = it->second;
        const uint64_t seq = record->listSeq;
        auto at = std::upper_bound(bucket.begin(), bucket.end(), seq,
                                   [](uint64_t s, const auto& item) { return s < item.first; });
        bucket.insert(at, {seq, record});
        return &it->first;  // node-based map: the key stays where it is
    }

    static void Erase(Map& map, const std::string* key, const MailHeaderRecord* record) {
        auto it = map.find(*key);
        if (it == map.end()) return;
        Bucket& bucket = it->second;
        auto at = std::lower_bound(bucket.begin(), bucket.end(), record->listSeq,
                                   [](const auto& item, uint64_t s) { return item.first < s; });
        if (at != bucket.end() && at->second == record) bucket.erase(at);
        if (bucket.empty()) map.erase(it);
    }

    void Unindex(MailHeaderRecord* record) {
        if (record->indexedUidl) Erase(byUidl, record->indexedUidl, record);
        if (record->indexedMessageId) Erase(byMessageId, record->indexedMessageId, record);
        record->indexedUidl = nullptr;
        record->indexedMessageId = nullptr;
        record->listIndexed = false;
    }

    void Reindex(MailHeaderRecord* record) {
        Unindex(record);
        // Empty keys are never looked up, so they are not indexed.
        if (record->uidl && !record->uidl->empty()) record->indexedUidl = Insert(byUidl, *record->uidl, record);
        if (record->messageId && !record->messageId->empty())
            record->indexedMessageId = Insert(byMessageId, *record->messageId, record);
        record->listIndexed = true;
    }

    void FlushPending() {
        for (MailHeaderRecord* record : pending)
            if (!record->listIndexed) Reindex(record);
        pending.clear();
    }
};

MailList::MailList() = default;
MailList::~MailList() { Clear(0); }

MailHeaderRecord* MailList::CreateMailRecord() {
    if (!index_) {
        index_.reset(new (std::nothrow) Index());
        if (!index_) return nullptr;
    }
    auto* record = new (std::nothrow) MailHeaderRecord();
    if (!record) return nullptr;
    try {
        index_->pending.push_back(record);
    } catch (const std::bad_alloc&) {
        delete record;
        return nullptr;
    }
    record->listSeq = index_->nextSeq++;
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
    index_->Reindex(record);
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
    const size_t prefix = std::char_traits<char>::length(kPreviewPrefix);
    if (name.size() <= prefix || name.compare(0, prefix, kPreviewPrefix) != 0) return false;
    // Only a plain name directly inside the preview directory: after
    // normalisation a ".." that climbs out shows up in the parent.
    return directoryOf(file.parent_path()) == directoryOf(fs::path(previewDir_));
}

void MailList::DeletePreview(const MailHeaderRecord& record) const {
    if (!record.previewFile.empty() && MayDeletePreview(record.previewFile)) ::unlink(record.previewFile.c_str());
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
        // The pending list must never hold a freed record.
        if (!record->listIndexed) index_->FlushPending();
        index_->Unindex(record);
    }
    if (deleteFile == 1) DeletePreview(*record);
    delete record;
}

void MailList::Clear(int deleteFile) {
    // Everything goes: drop the index at once instead of record by record.
    if (index_) {
        index_->pending.clear();
        index_->byUidl.clear();
        index_->byMessageId.clear();
    }
    while (head_) {
        MailHeaderRecord* next = head_->next;
        if (deleteFile == 1) DeletePreview(*head_);
        delete head_;
        head_ = next;
    }
    tail_ = nullptr;
    size_ = 0;
}

}  // namespace melder
