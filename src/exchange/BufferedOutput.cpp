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
    if (m_device.write(m_buffer) != m_buffer.size())
        throw ExportError(QStringLiteral("cannot write the export: %1").arg(m_device.errorString()));
    m_buffer.clear();
}

} // namespace exchange
