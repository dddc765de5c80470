#include "support/PdfReader.h"

#include "support/Program.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

namespace PdfReader {

namespace {

QByteArray run(const QString& tool, const QStringList& arguments)
{
    const Run result = runProgram(tool, arguments);
    if (result.exitCode != 0)
        qFatal("%s failed: %s", qPrintable(tool), result.err.constData());
    return result.out;
}

} // namespace

QString text(const QString& pdf)
{
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
}

std::vector<Word> words(const QString& pdf)
{
    const QString html
        = QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page [^>]*>|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    constexpr double mmPerPoint = 25.4 / 72;
    std::vector<Word> found;
    int page = 0;
    for (const QRegularExpressionMatch& m : tag.globalMatch(html)) {
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        const double x0 = m.captured(1).toDouble() * mmPerPoint;
        const double y0 = m.captured(2).toDouble() * mmPerPoint;
        const double x1 = m.captured(3).toDouble() * mmPerPoint;
        const double y1 = m.captured(4).toDouble() * mmPerPoint;
        found.push_back({QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText(), page,
            QRectF(QPointF(x0, y0), QPointF(x1, y1))});
    }
    return found;
}

int pages(const QString& pdf)
{
    static const QRegularExpression line(QStringLiteral(R"(^Pages:\s+(\d+)$)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf})));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString fonts(const QString& pdf)
{
    return QString::fromUtf8(run(QStringLiteral("pdffonts"), {pdf}));
}

QImage page(const QString& pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
            QString::number(page), QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), pdf,
            base});
    return QImage(base + QStringLiteral(".png"));
}

} // namespace PdfReader
