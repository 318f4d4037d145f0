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

// The read of a plain file already open; the caller keeps and closes the descriptor.
bool readOpenFile(int fd, qint64 size, qint64 maxBytes, QByteArray& bytes, bool& opened, QString& why) {
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        why = file.errorString();
        return false;
    }
    opened = true;
    // Sized by the file, not the bound: a read takes no more memory than its file needs.
    const qint64 expected = std::min(size, maxBytes);
    bytes = file.read(expected + 1);
    if (bytes.size() > expected && expected < maxBytes) {
        // The file grew since its size was taken: the bound still holds.
        bytes += file.read(maxBytes + 1 - bytes.size());
    }
    if (bytes.size() > maxBytes) {
        why = QStringLiteral("larger than %1 bytes").arg(maxBytes);
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        why = file.errorString();
        return false;
    }
    return true;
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
    const bool ok = readOpenFile(fd, qint64(status.st_size), maxBytes, bytes, opened, why);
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
    // Plain reads straight into the caller's buffer: no stream buffer holds a copy of the bytes.
    bool ok = true;
    while (count < capacity) {
        const ssize_t n = ::read(fd, buffer + count, capacity - count);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            why = qt_error_string(errno);
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        count += size_t(n);
    }
    ::close(fd);
    if (ok && count == capacity) {
        why = QStringLiteral("%1 bytes or more").arg(capacity);
        ok = false;
    }
    return ok;
}

} // namespace kelda
