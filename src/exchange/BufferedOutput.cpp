#include "exchange/BufferedOutput.h"

#include <QIODevice>

namespace exchange {

BufferedOutput::BufferedOutput(QIODevice& device)
    : m_device(device)
{
    m_buffer.reserve(Piece * 2);
}

void BufferedOutput::flush()
{
    if (m_buffer.isEmpty())
        return;
    write(m_buffer);
    m_buffer.clear();
}

void BufferedOutput::write(const QByteArray& bytes)
{
    if (m_device.write(bytes) != bytes.size())
        throw ExportError(QStringLiteral("cannot write the export: %1").arg(m_device.errorString()));
}

} // namespace exchange
