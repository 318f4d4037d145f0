#include "common/Utilities.h"

#include "common/Platform.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelda {

void exitApplication(int exitCode) {
    platform::terminateProcess(exitCode);
}

QString Utilities::stripTrailingSeparators(const QString& path) {
    // Only separators go: a line end after them is part of the name (a pattern's "$" would take it).
    int end = path.size();
    while (end > 0 && (path[end - 1] == QLatin1Char('/') || path[end - 1] == QLatin1Char('\\'))) {
        --end;
    }
    return path.left(end);
}

namespace {

// Plain reads of an open descriptor into `buffer` until it is full or the file ends: no stream buffer
// holds a copy of the bytes on the way. `count` says how many arrived, on failure too.
bool readPlain(int fd, char* buffer, size_t capacity, size_t& count, QString& why) {
    count = 0;
    while (count < capacity) {
        const ssize_t n = ::read(fd, buffer + count, capacity - count);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            why = qt_error_string(errno);
            return false;
        }
        if (n == 0) {
            break;
        }
        count += size_t(n);
    }
    return true;
}

// The read of a plain file already open; the caller keeps and closes the descriptor.
bool readOpenFile(int fd, qint64 size, qint64 maxBytes, QByteArray& bytes, QString& why) {
    // Sized by the file, not the bound: a read takes no more memory than its file needs.
    const qint64 expected = std::min(size, maxBytes);
    bytes.resize(int(expected + 1));
    size_t count = 0;
    bool ok = readPlain(fd, bytes.data(), size_t(bytes.size()), count, why);
    if (ok && qint64(count) > expected && expected < maxBytes) {
        // The file grew since its size was taken: the bound still holds.
        bytes.resize(int(maxBytes + 1));
        size_t more = 0;
        ok = readPlain(fd, bytes.data() + count, size_t(bytes.size()) - count, more, why);
        count += more;
    }
    bytes.resize(int(count));
    if (ok && bytes.size() > maxBytes) {
        why = QStringLiteral("larger than %1 bytes").arg(maxBytes);
        return false;
    }
    return ok;
}

// Opens a plain file without waiting and only then asks what it is: a pipe in its place would block an
// ordinary open until a writer came, and a look at the name first leaves room for a swap. -1 when it
// cannot be opened or is no plain file; `why` says why (empty for a missing file).
int openPlainFile(const QString& path, struct stat& status, QString& why) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            why = qt_error_string(errno);
        }
        return -1;
    }
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        why = QStringLiteral("not a regular file");
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool Utilities::readBoundedFile(const QString& path, qint64 maxBytes, QByteArray& bytes, bool& opened,
                                QString& why) {
    bytes.clear();
    opened = false;
    why.clear();
    if (path.isEmpty()) {
        return false;
    }
    struct stat status {};
    const int fd = openPlainFile(path, status, why);
    if (fd < 0) {
        return false;
    }
    opened = true;
    const bool ok = readOpenFile(fd, qint64(status.st_size), maxBytes, bytes, why);
    ::close(fd);
    if (!ok) {
        bytes.clear();
    }
    return ok;
}

bool Utilities::readBoundedFileInto(const QString& path, unsigned char* buffer, size_t capacity,
                                    size_t& count, bool& opened, QString& why) {
    count = 0;
    opened = false;
    why.clear();
    if (path.isEmpty() || capacity == 0) {
        return false;
    }
    struct stat status {};
    const int fd = openPlainFile(path, status, why);
    if (fd < 0) {
        return false;
    }
    opened = true;
    bool ok = readPlain(fd, reinterpret_cast<char*>(buffer), capacity, count, why);
    ::close(fd);
    if (ok && count == capacity) {
        why = QStringLiteral("%1 bytes or more").arg(capacity);
        ok = false;
    }
    return ok;
}

} // namespace kelda
