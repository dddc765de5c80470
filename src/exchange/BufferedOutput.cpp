#include "exchange/BufferedOutput.h"

#include <QFileDevice>

#if defined(Q_OS_LINUX)
#include <fcntl.h>
#endif

namespace exchange {

BufferedOutput::BufferedOutput(QIODevice& device)
    : m_device(device)
{
    m_buffer.reserve(Piece * 2);
}

void BufferedOutput::flush()
{
    if (!m_buffer.isEmpty()) {
        write(m_buffer);
        m_buffer.resize(0); // the room kept
    }
    // A file keeps the last small pieces in a buffer of its own: a full disk refuses them only now.
    if (auto* file = qobject_cast<QFileDevice*>(&m_device); file && !file->flush())
        throw ExportError(QStringLiteral("cannot write the export: %1").arg(m_device.errorString()));
}

void BufferedOutput::write(const QByteArray& bytes)
{
    if (m_device.write(bytes) != bytes.size())
        throw ExportError(QStringLiteral("cannot write the export: %1").arg(m_device.errorString()));
#if defined(Q_OS_LINUX)
    // A file is put on the disk as it is written, not all at once when it is committed: the
    // commit's sync then waits for little more than the last pieces.
    m_unsynced += bytes.size();
    if (m_unsynced < SyncEvery)
        return;
    m_unsynced = 0;
    if (const auto* file = qobject_cast<const QFileDevice*>(&m_device); file && file->handle() >= 0)
        sync_file_range(file->handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

} // namespace exchange
