#pragma once
// The mail list: the mailbox as last seen, restored from and saved to the
// history file, filled by the header pass, shown by the overview. Records
// keep their place; new ones are appended. Texts are Windows-1252; an
// absent text (none) is distinct from an empty one.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace melder {

struct MailHeaderRecord {
    std::optional<std::string> sender;
    std::optional<std::string> date;
    std::optional<std::string> subject;
    std::optional<std::string> sizeText;
    std::optional<std::string> messageId;
    std::optional<std::string> uidl;
    int32_t sizeBytes = 0;
    int32_t dateSortKey = 0;
    int32_t isNew = 1;
    int32_t present = 1;
    int32_t filterMatch = 0;
    std::string previewFile;  // up to 260 characters, empty = none

    MailHeaderRecord* next = nullptr;
    MailHeaderRecord* prev = nullptr;

    // Bookkeeping of the list's key index; only MailList touches these.
    uint64_t listSeq = 0;
    bool listIndexed = false;
    const std::string* indexedUidl = nullptr;       // the index's copy of the key
    const std::string* indexedMessageId = nullptr;
};

enum MailKeyKind : int { kKeyMessageId = 0, kKeyUidl = 1 };

class MailList {
public:
    MailList();  // defined where the index type is complete
    MailList(const MailList&) = delete;
    MailList& operator=(const MailList&) = delete;
    ~MailList();  // frees records, keeps preview files

    MailHeaderRecord* head() const { return head_; }
    size_t size() const { return size_; }

    // Appends a fresh record (new 1, present 1, match 0, texts none).
    MailHeaderRecord* CreateMailRecord();
    // First record whose UIDL (kind 1) or Message-ID (other kinds) equals key.
    MailHeaderRecord* FindMailRecord(const std::string* key, int kind) const;
    // Unlinks and frees the record; deletes its preview file when
    // deleteFile is 1, the name is set and the preview-file guard agrees.
    void RemoveMailRecord(MailHeaderRecord* record, int deleteFile);
    void Clear(int deleteFile);

    // Only files in this directory that carry the preview prefix are ever
    // deleted on behalf of a record: a history file must not be able to
    // make the program delete anything else.
    void SetPreviewDirectory(std::string dir) { previewDir_ = std::move(dir); }
    bool MayDeletePreview(const std::string& path) const;

    // Callers that change a record's uidl or messageId after creation tell
    // the list, so lookups stay right.
    void KeysChanged(MailHeaderRecord* record);

private:
    struct Index;
    void DeletePreview(const MailHeaderRecord& record) const;
    MailHeaderRecord* head_ = nullptr;
    MailHeaderRecord* tail_ = nullptr;
    size_t size_ = 0;
    std::string previewDir_;
    std::unique_ptr<Index> index_;
};

inline constexpr const char* kPreviewPrefix = "MLD";

}  // namespace melder
