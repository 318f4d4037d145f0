#pragma once

#include "common/Timestamp.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace kelda {

// Data kinds of a playback. The index is also the bit number in a start request's kind mask, the slot
// of a manager's reader and the data type of its data indications.
enum PlaybackKind : int {
    PLAYBACK_STATUS = 0,
    PLAYBACK_TRACK = 1,
    PLAYBACK_MEAS = 2,
    PLAYBACK_DET = 3,
    PLAYBACK_KINEM = 4,
    PLAYBACK_RVMAP = 5,
};
constexpr int PLAYBACK_KINDS = 6;

// Reads the recorded records of one data kind of one recording: finds the kind's numbered data files,
// steps from record to record by each record's size field and copies the records that are due into
// its caller's buffer. Everything runs inside the calls of the owning playback manager.
//
// Recorded files are outside input. A record whose tag, size or time stamp does not hold up, or that
// the file ends inside, stops its kind: it and everything after it in that kind are not played, with
// one WARN line naming the file and the offset. Only a failing read of bytes that are there, or a file
// that cannot be opened, is a failure.
class Playback {
public:
    virtual ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    bool openFirstFile();
    bool findStartTime(Timestamp& ts);
    bool findEndTime(Timestamp& ts);
    // Copies the current record into buf when it is due at `limit` (zeroing the rest of buf) and moves
    // on; pktSize 0 means nothing was copied. `end` tells that the kind has no more records.
    bool readPkt(Timestamp limit, uint8_t* buf, uint32_t bufSize, uint32_t& pktSize, bool& end);
    // Positions on the last record not after `target`; percent (the target's place in the recording's
    // span) only tells which file to look at first.
    bool seekPkt(const Timestamp& target, float percent);

    int getType() const { return m_type; }
    const QString& getFolder() const { return m_folder; }
    uint32_t getStartFileNum() const { return m_startFileNum; }
    uint32_t getNumFiles() const { return m_numFiles; }
    uint32_t getCurrFileNum() const { return m_currFileNum; }
    // The time of the record that readPkt copied last.
    const Timestamp& getLastTimestamp() const { return m_lastTs; }

protected:
    explicit Playback(int type);

    // The construction steps that need the flavour: called by each flavour's constructor.
    void construct(const QString& folder, const QString& subfolder);
    // Sets m_tag, m_tagLen, m_tsOffset and m_maxSize from the kind's row of the family.
    virtual void setTag() = 0;
    virtual QString filePrefix() const = 0;
    // The time stamp of a record from its first m_headerLen bytes; false when it is no valid time.
    virtual bool readTimestamp(const uint8_t* header, Timestamp& ts) const = 0;

    static uint32_t readU32(const uint8_t* bytes) {
        return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
               static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    }

    int m_type;
    QString m_prefix;
    QString m_folder;
    uint32_t m_startFileNum = 0;
    uint32_t m_numFiles = 0;
    QByteArray m_tag;
    uint32_t m_tagLen = 0;
    uint32_t m_tsOffset = 0;
    // The largest record of the kind: its packet type's size.
    uint32_t m_maxSize = 0;

private:
    // The bytes read to judge a record: tag, size field and time stamp.
    static constexpr uint32_t MAX_HEADER = 200;

    struct DataFile {
        uint32_t number;
        QString name;
    };
    struct Header {
        uint32_t size = 0;
        Timestamp ts;
    };
    enum class Outcome { Ok, Malformed, Failed };

    void getFileInfo();
    bool openFile(size_t idx);
    void closeFile();
    Outcome readHeader(Header& header, uint32_t sizeLimit);
    bool readAt(int64_t pos, uint8_t* buf, uint32_t len);
    void stopKind();
    // Moves past a record of `size` bytes, into the next file at the end of this one.
    bool seekNextPkt(uint32_t size, bool& end);
    bool seekPktCurrFile(const Timestamp& target);
    bool seekLastPktCurrFile();
    // The time of a file's first record; a record that does not hold up counts as later than any target.
    bool firstTimeOf(size_t idx, Timestamp& ts);

    uint32_t headerLen() const;

    std::vector<DataFile> m_files;
    std::unique_ptr<QFile> m_currFile;
    size_t m_currIdx = 0;
    uint32_t m_currFileNum = 0;
    int64_t m_currSize = 0;
    int64_t m_currPos = 0;
    // Set by a record that does not hold up; a seek or a new first open starts over.
    bool m_stopped = false;
    // The header bytes of the record last judged.
    uint8_t m_header[MAX_HEADER];
    QString m_malformed;
    Timestamp m_startTs;
    Timestamp m_endTs;
    Timestamp m_lastTs;
};

} // namespace kelda
