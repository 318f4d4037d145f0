/*
 * Turns a folder of numbered data files into one run of records that can be read in order or
 * entered at a given time. The files are listed once, at construction, and later calls work on
 * that list through an open file, its index and a byte position. Reading, seeking and the searches
 * for the first and last time all judge records through readHeader(), which leaves the position
 * alone, so its callers decide where to move. During play, bad content ends the kind, while failed
 * input makes the call return false. Reading needs openFirstFile() or seekPkt() first.
 */
#include "models/playback/Playback.h"

#include "common/Log.h"
#include "common/Utilities.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace kelda {

namespace {

// A file number as the recorders write it: decimal digits, no sign, no leading zero, within 32 bits.
bool parseFileNumber(const QString& text, uint32_t& number) {
    // Each number has one accepted spelling: "0" and "7" pass, "007" and an empty text do not. Ten
    // digits are enough for 4294967295, the largest 32-bit value, and few enough that the 64-bit
    // sum below cannot overflow.
    if (text.isEmpty() || text.size() > 10 || (text.size() > 1 && text.at(0) == QLatin1Char('0'))) {
        return false;
    }
    uint64_t value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
        value = value * 10 + static_cast<uint64_t>(c.unicode() - '0');
    }
    // Ten digits can still exceed 32 bits: 4294967296 is refused here, and the caller's number
    // stays untouched.
    if (value > UINT32_MAX) {
        return false;
    }
    number = static_cast<uint32_t>(value);
    return true;
}

// The result is a temporary that lives to the end of the full expression, so its constData() holds
// during a log call but must not be kept.
QByteArray local(const QString& text) {
    return text.toLocal8Bit();
}

} // namespace

Playback::Playback(int type) : m_type(type) {}

Playback::~Playback() {
    closeFile();
}

// filePrefix() and setTag() are pure virtual, and a call from the base constructor could not reach
// a flavour's override. The prefix and the folder must be in place before getFileInfo() lists the
// files.
void Playback::construct(const QString& folder, const QString& subfolder) {
    m_prefix = filePrefix();
    m_folder = Utilities::stripTrailingSeparators(folder);
    if (!subfolder.isEmpty()) {
        m_folder += QLatin1Char('/') + subfolder;
    }
    getFileInfo();
    setTag();
}

// The header has to cover both the 4-byte size field behind the tag and the 8-byte time stamp.
// With a 4-byte tag and a time stamp at offset 12 that is max(8, 20) = 20 bytes. The result must
// stay within MAX_HEADER, the size of the buffer readHeader() fills.
uint32_t Playback::headerLen() const {
    return std::max(m_tagLen + 4, m_tsOffset + 8);
}

void Playback::getFileInfo() {
    const QFileInfoList listing =
        QDir(m_folder).entryInfoList({m_prefix + QStringLiteral("*.bin")}, QDir::Files, QDir::Name);
    QString trace = QStringLiteral("getFileInfo() found the files:\n");
    // Every number that names a file, empty ones included, so that only a real hole counts as a gap.
    std::map<uint32_t, QFileInfo> numbered;
    for (const QFileInfo& info : listing) {
        const QString name = info.fileName();
        trace += QLatin1Char('\t') + name + QLatin1Char('\n');
        uint32_t number = 0;
        // The 4 is the length of ".bin": with a 4-character prefix, a 10-character name leaves 10
        // - 4 - 4 = 2 digits. The name filter guarantees the prefix and the ending, so the length
        // cannot become negative.
        if (!parseFileNumber(name.mid(m_prefix.size(), name.size() - m_prefix.size() - 4), number)) {
            Log::getInstance().print(WARN, PLAYBACK,
                                     "Playback(%d): %s ignored, its name holds no file number", m_type,
                                     local(info.filePath()).constData());
            continue;
        }
        // Names that differ only in letter case can carry the same number, as the name filter
        // ignores case. emplace() keeps the first one in listing order.
        if (!numbered.emplace(number, info).second) {
            Log::getInstance().print(WARN, PLAYBACK, "Playback(%d): %s ignored, file number %u is taken",
                                     m_type, local(info.filePath()).constData(), number);
        }
    }
    bool first = true;
    uint32_t previous = 0;
    // The map runs in numeric order, so file 2 comes before file 10, which a listing by name would
    // reverse.
    for (const auto& [number, info] : numbered) {
        // After file 3, file 6 reports 4 to 5 as missing. Play goes straight from one to the
        // other.
        if (!first && number != previous + 1) {
            Log::getInstance().print(WARN, PLAYBACK, "Playback(%d): files %u to %u missing in %s, skipped",
                                     m_type, previous + 1, number - 1, local(m_folder).constData());
        }
        first = false;
        previous = number;
        // The recorder opens a file per rotation whether or not packets come: an empty one holds nothing
        // to play.
        if (info.size() > 0) {
            m_files.push_back({number, info.filePath()});
        }
    }
    m_numFiles = static_cast<uint32_t>(m_files.size());
    m_startFileNum = m_files.empty() ? 0 : m_files.front().number;
    m_currFileNum = m_startFileNum;
    trace += QStringLiteral("Start idx: %1, Total count: %2").arg(m_startFileNum).arg(m_numFiles);
    Log::getInstance().print(TRACE, PLAYBACK, "%s", local(trace).constData());
}

bool Playback::openFile(size_t idx) {
    // The old file is given up before anything can fail, so after a false return no file is open
    // and readPkt() fails too, unless the kind has stopped.
    m_currSize = 0;
    m_currPos = 0;
    closeFile();
    if (idx >= m_files.size()) {
        return false;
    }
    m_currIdx = idx;
    m_currFileNum = m_files[idx].number;
    const QString& name = m_files[idx].name;
    Log::getInstance().print(DEBUG, PLAYBACK, "openFile %s", local(name).constData());
    auto file = std::make_unique<QFile>(name);
    // Records go straight into their ring slots; Qt's own buffer would only add a copy.
    if (!file->open(QIODevice::ReadOnly)) {
        Log::getInstance().print(TRACE, PLAYBACK, "openFile open failed");
        return false;
    }
    // The size is taken once per opening, and every later bounds check uses it. The file may have
    // been emptied since it was listed, so zero is checked again.
    m_currSize = file->size();
    if (m_currSize <= 0) {
        m_currSize = 0;
        Log::getInstance().print(TRACE, PLAYBACK, "openFile size <= 0");
        return false;
    }
    m_currFile = std::move(file);
    return true;
}

void Playback::closeFile() {
    m_currFile.reset();
}

bool Playback::readAt(int64_t pos, uint8_t* buf, uint32_t len) {
    // Records are mostly read one after another: no seek where the file already is.
    if (!m_currFile || (m_currFile->pos() != pos && !m_currFile->seek(pos))) {
        return false;
    }
    return m_currFile->read(reinterpret_cast<char*>(buf), len) == static_cast<qint64>(len);
}

// Judges the record at m_currPos without moving. Malformed comes with its reason in m_malformed,
// and Failed means that bytes within the file's size could not be read.
Playback::Outcome Playback::readHeader(Header& header, uint32_t sizeLimit) {
    const uint32_t len = headerLen();
    if (m_currPos + len > m_currSize) {
        m_malformed = QStringLiteral("the file ends inside a record header");
        return Outcome::Malformed;
    }
    uint8_t* bytes = m_header;
    if (!readAt(m_currPos, bytes, len)) {
        return Outcome::Failed;
    }
    if (std::memcmp(bytes, m_tag.constData(), m_tagLen) != 0) {
        m_malformed = QStringLiteral("a record without the tag %1").arg(QString::fromLatin1(m_tag));
        return Outcome::Malformed;
    }
    header.size = readU32(bytes + m_tagLen);
    // The size counts the whole record, header included. The lower bound also keeps the seek loops
    // going: a size of 0 would leave them on the same record forever.
    if (header.size < len || header.size > sizeLimit) {
        m_malformed = QStringLiteral("a record size of %1 bytes (%2 to %3 allowed)")
                          .arg(header.size)
                          .arg(len)
                          .arg(sizeLimit);
        return Outcome::Malformed;
    }
    if (m_currPos + header.size > m_currSize) {
        m_malformed = QStringLiteral("a record of %1 bytes that the file ends inside").arg(header.size);
        return Outcome::Malformed;
    }
    if (!readTimestamp(bytes, header.ts)) {
        m_malformed = QStringLiteral("a record without a valid time stamp");
        return Outcome::Malformed;
    }
    return Outcome::Ok;
}

// Must directly follow the Malformed outcome, while m_malformed and m_currPos still describe the
// bad record. Once m_stopped is set, readPkt() reports the end without judging the record again,
// so the warning is not repeated on each read.
void Playback::stopKind() {
    m_stopped = true;
    Log::getInstance().print(WARN, PLAYBACK, "Playback(%d): %s at offset %lld of %s, the kind stops there",
                             m_type, local(m_malformed).constData(), static_cast<long long>(m_currPos),
                             local(m_files[m_currIdx].name).constData());
}

bool Playback::openFirstFile() {
    if (m_files.empty()) {
        return false;
    }
    m_stopped = false;
    return openFile(0);
}

bool Playback::seekNextPkt(uint32_t size, bool& end) {
    end = false;
    m_currPos += size;
    if (m_currPos < m_currSize) {
        return true;
    }
    // Only a next file that does not open makes this fail. After the last file the position stays
    // at its end, where readPkt() reports the end again.
    if (m_currIdx + 1 < m_files.size()) {
        return openFile(m_currIdx + 1);
    }
    end = true;
    return true;
}

bool Playback::readPkt(Timestamp limit, uint8_t* buf, uint32_t bufSize, uint32_t& pktSize, bool& end) {
    pktSize = 0;
    end = false;
    if (m_stopped) {
        end = true;
        return true;
    }
    if (!m_currFile) {
        return false;
    }
    if (m_currPos >= m_currSize) {
        end = true;
        return true;
    }
    Header header;
    // The smaller of the two limits makes sure that an accepted record fits the caller's buffer,
    // so the copy and the zeroing below stay inside it.
    switch (readHeader(header, std::min(bufSize, m_maxSize))) {
    case Outcome::Malformed:
        stopKind();
        end = true;
        return true;
    case Outcome::Failed:
        return false;
    case Outcome::Ok:
        break;
    }
    // Not due yet: the position stays on this record, and a later call with a higher limit judges
    // it again.
    if (header.ts > limit) {
        return true;
    }
    // The header is in hand; the rest follows it in the file.
    const uint32_t len = headerLen();
    std::memcpy(buf, m_header, len);
    if (!readAt(m_currPos + len, buf + len, header.size - len)) {
        return false;
    }
    // A short form of a record must not leave the rest of an earlier, longer one behind it.
    std::memset(buf + header.size, 0, bufSize - header.size);
    pktSize = header.size;
    m_lastTs = header.ts;
    // The end can be reported together with the last record, so a caller has to handle pktSize
    // before it acts on end.
    return seekNextPkt(header.size, end);
}

bool Playback::seekPktCurrFile(const Timestamp& target) {
    if (!m_currFile) {
        return false;
    }
    m_stopped = false;
    // Records vary in size and can only be walked forwards, so the start of the one before is
    // remembered; -1 means there is none.
    int64_t previous = -1;
    m_currPos = 0;
    while (m_currPos < m_currSize) {
        Header header;
        switch (readHeader(header, m_maxSize)) {
        case Outcome::Malformed:
            stopKind();
            return true;
        case Outcome::Failed:
            return false;
        case Outcome::Ok:
            break;
        }
        // With records at 10, 20 and 30, a target of 25 stops at 30 and steps back to 20. A target
        // of 5 stops at the first record and stays there. Among equal times the last record wins.
        if (header.ts > target) {
            if (previous >= 0) {
                m_currPos = previous;
            }
            return true;
        }
        previous = m_currPos;
        m_currPos += header.size;
    }
    m_currPos = previous;
    return true;
}

bool Playback::seekLastPktCurrFile() {
    if (!m_currFile) {
        return false;
    }
    int64_t previous = -1;
    m_currPos = 0;
    while (m_currPos < m_currSize) {
        Header header;
        const Outcome outcome = readHeader(header, m_maxSize);
        if (outcome == Outcome::Failed) {
            return false;
        }
        if (outcome == Outcome::Malformed) {
            // The kind ends with the last record that holds up; reading reports the bad one when it
            // gets there.
            break;
        }
        previous = m_currPos;
        m_currPos += header.size;
    }
    // Not even the first record held up, so the file gives no end time.
    if (previous < 0) {
        return false;
    }
    m_currPos = previous;
    return true;
}

bool Playback::findStartTime(Timestamp& ts) {
    if (m_startTs != 0) {
        ts = m_startTs;
        return true;
    }
    if (m_files.empty()) {
        return false;
    }
    // The search moves the shared file and position, so a playback in progress has to be put back
    // afterwards.
    const size_t savedIdx = m_currIdx;
    const int64_t savedPos = m_currPos;
    const bool savedStopped = m_stopped;
    const bool wasOpen = m_currFile != nullptr;
    if (!openFile(0)) {
        return false;
    }
    Header header;
    if (readHeader(header, m_maxSize) != Outcome::Ok) {
        return false;
    }
    Log::getInstance().print(TRACE, PLAYBACK, "Playback::findStartTime(%d) ts=%s", m_type,
                             local(header.ts.toStringMs()).constData());
    if (wasOpen && !openFile(savedIdx)) {
        return false;
    }
    // This must come after the reopening, because openFile() sets the position to 0.
    m_currPos = savedPos;
    m_stopped = savedStopped;
    m_startTs = header.ts;
    ts = m_startTs;
    return true;
}

bool Playback::findEndTime(Timestamp& ts) {
    if (m_endTs != 0) {
        ts = m_endTs;
        return true;
    }
    if (m_files.empty()) {
        return false;
    }
    const size_t savedIdx = m_currIdx;
    const int64_t savedPos = m_currPos;
    const bool savedStopped = m_stopped;
    const bool wasOpen = m_currFile != nullptr;
    if (!openFile(m_files.size() - 1)) {
        Log::getInstance().print(TRACE, PLAYBACK, "Playback::findEndTime(%d) openFile failed", m_type);
        return false;
    }
    if (!seekLastPktCurrFile()) {
        Log::getInstance().print(TRACE, PLAYBACK, "Playback::findEndTime(%d) seekLastPktCurrFile failed",
                                 m_type);
        return false;
    }
    Header header;
    if (readHeader(header, m_maxSize) != Outcome::Ok) {
        Log::getInstance().print(TRACE, PLAYBACK, "Playback::findEndTime(%d) readTimestamp failed", m_type);
        return false;
    }
    // When no file was open before, the last one stays open, so reading must still begin with
    // openFirstFile() or seekPkt().
    if (wasOpen && !openFile(savedIdx)) {
        Log::getInstance().print(TRACE, PLAYBACK, "Playback::findEndTime(%d) openFile (restore) failed",
                                 m_type);
        return false;
    }
    m_currPos = savedPos;
    m_stopped = savedStopped;
    Log::getInstance().print(TRACE, PLAYBACK, "Playback::findEndTime(%d) ts=%s", m_type,
                             local(header.ts.toStringMs()).constData());
    m_endTs = header.ts;
    ts = m_endTs;
    return true;
}

bool Playback::firstTimeOf(size_t idx, Timestamp& ts) {
    if (!openFile(idx)) {
        return false;
    }
    Header header;
    switch (readHeader(header, m_maxSize)) {
    case Outcome::Failed:
        return false;
    case Outcome::Malformed:
        // Such a file can only be played up to its bad record, so a seek lands before it.
        ts = Timestamp::latest();
        return true;
    case Outcome::Ok:
        break;
    }
    ts = header.ts;
    return true;
}

bool Playback::seekPkt(const Timestamp& target, float percent) {
    if (m_files.empty()) {
        return false;
    }
    const size_t last = m_files.size() - 1;
    // With 5 files, 90 percent gives 4 * 0.9 = 3.6, so the search starts at index 3. The value is
    // bounded before the conversion, since a float outside the integer's range has no defined
    // result.
    float estimate = static_cast<float>(last) * percent / 100.0f;
    if (!std::isfinite(estimate) || estimate < 0.0f) {
        estimate = 0.0f;
    }
    size_t idx = std::min(last, static_cast<size_t>(std::min(estimate, static_cast<float>(last))));
    Log::getInstance().print(TRACE, PLAYBACK, "seekPkt percent=%f, starting fileNum=%d",
                             static_cast<double>(percent), static_cast<int>(m_files[idx].number));
    // The estimate only saves opening files: from there, back while a file begins after the target,
    // or on while the next one does not.
    Timestamp first;
    if (!firstTimeOf(idx, first)) {
        return false;
    }
    if (first > target) {
        // If even the first file begins after the target, the loop ends at index 0 and the seek
        // lands on its first record.
        while (idx > 0) {
            --idx;
            if (!firstTimeOf(idx, first)) {
                return false;
            }
            if (first <= target) {
                break;
            }
        }
    } else {
        // The next file is probed before idx moves, so idx stays on the last file known to begin
        // at or before the target.
        while (idx < last) {
            if (!firstTimeOf(idx + 1, first)) {
                return false;
            }
            if (first > target) {
                break;
            }
            ++idx;
        }
    }
    Log::getInstance().print(TRACE, PLAYBACK, "seekPkt percent=%f, found fileNum=%d",
                             static_cast<double>(percent), static_cast<int>(m_files[idx].number));
    // The last probe may have left the following file open, so the chosen one is opened again.
    if (!openFile(idx)) {
        return false;
    }
    return seekPktCurrFile(target);
}

} // namespace kelda
