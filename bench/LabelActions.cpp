#include "LabelActions.h"

#include "Directory.h"
#include "Memory.h"

#include "data/Connection.h"
#include "labels/Documents.h"
#include "labels/LabelJob.h"
#include "module1/Module1.h"

#include <QDir>
#include <QFile>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <memory>

namespace {

// One text as our drawing gave it to Qt, a script run at a time: where its baseline begins, in
// which font, what it says. A null font marks the start of the next page.
struct DrawnText {
    QPointF position;
    QFont font;
    QString text;
    bool newPage = false;
};

// Records the texts our drawing puts on a page of the PDF writer's size and resolution.
class TextRecorder final : public QPaintEngine {
public:
    explicit TextRecorder(std::vector<DrawnText>& texts)
        : m_texts(texts)
    {
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override { }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    void drawLines(const QLineF*, int) override { }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        m_texts.push_back({p, item.font(), item.text()});
    }
    Type type() const override { return User; }

private:
    std::vector<DrawnText>& m_texts;
};

class RecordingPage final : public QPaintDevice {
public:
    RecordingPage(std::vector<DrawnText>& texts, const QPageLayout& layout)
        : m_engine(texts)
        , m_size(layout.fullRectPixels(Resolution).size())
    {
    }
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return qRound(m_size.width() * 25.4 / Resolution);
        case PdmHeightMM:
            return qRound(m_size.height() * 25.4 / Resolution);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return Resolution;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 32;
        }
    }

private:
    // QPdfWriter's own.
    static constexpr int Resolution = 1200;
    mutable TextRecorder m_engine;
    QSize m_size;
};

struct Job {
    Labels::Options options;
    QString ours;
    QString floor;
    std::vector<DrawnText> texts;
};

// Draws what was recorded: each text once, where and in the font our drawing had it.
void drawFloor(const Job& job)
{
    QPdfWriter writer(job.floor);
    writer.setPageLayout(Labels::pageLayout(job.options.layout));
    QPainter painter(&writer);
    painter.setPen(Qt::black);
    for (const DrawnText& text : job.texts) {
        if (text.newPage) {
            writer.newPage();
            continue;
        }
        if (painter.font() != text.font)
            painter.setFont(text.font);
        painter.drawText(text.position, text.text);
    }
}

Action labelsAction(World& world, bool list)
{
    auto job = std::make_shared<Job>();
    job->options.selection.states = {Directory::busyState()};
    job->options.layout.list = list;
    job->options.layout.selectionText = Labels::selectionText(Directory::busyState(), {}, {}, {});
    const QString folder = QDir(world.home).filePath(QStringLiteral("labels"));
    QDir().mkpath(folder);
    job->ours = folder + (list ? QStringLiteral("/list-ours.pdf") : QStringLiteral("/labels-ours.pdf"));
    job->floor = folder + (list ? QStringLiteral("/list-floor.pdf") : QStringLiteral("/labels-floor.pdf"));
    {
        const std::vector<Labels::Printed> records = Labels::read(Module1::DbConnection(), job->options);
        RecordingPage page(job->texts, Labels::pageLayout(job->options.layout));
        QPainter painter(&page);
        Labels::draw(
            painter,
            [&job] {
                job->texts.push_back({{}, {}, {}, true});
            },
            records, job->options.layout, nullptr);
    }
    Action action;
    action.ours = [job](int) { Labels::writePdf(Module1::DbConnection(), job->options, job->ours); };
    action.floor = [job](int) { drawFloor(*job); };
    action.check = [job]() -> QString {
        const Labels::Outcome outcome = Labels::writePdf(Module1::DbConnection(), job->options, job->ours);
        drawFloor(*job);
        qint64 pagesOfFloor = 1;
        for (const DrawnText& text : job->texts)
            pagesOfFloor += text.newPage ? 1 : 0;
        if (outcome.records == 0)
            return QStringLiteral("no records in %1").arg(Directory::busyState());
        if (outcome.pages != pagesOfFloor)
            return QStringLiteral("%1 pages against the floor's %2").arg(outcome.pages).arg(pagesOfFloor);
        if (QFileInfo(job->ours).size() == 0 || QFileInfo(job->floor).size() == 0)
            return QStringLiteral("an empty PDF");
        return {};
    };
    return action;
}

} // namespace

std::vector<NamedAction> labelActions(const QString&)
{
    return {
        {"Labels: a state's labels as PDF", [](World& w) { return labelsAction(w, false); }, 5},
        {"Labels: a state's address list as PDF", [](World& w) { return labelsAction(w, true); }, 5},
    };
}

int peakMemoryLabels(const QString& home)
{
    Connection connection;
    connection.open(home + QStringLiteral("/kalvora/Kalvora.db"));
    Labels::Options options;
    options.selection.states = {Directory::busyState()};
    const Labels::Outcome outcome
        = Labels::writePdf(connection, options, QDir(home).filePath(QStringLiteral("labels/memory.pdf")));
    if (outcome.records == 0)
        return 1;
    std::printf("%ld\n", peakResidentKb());
    return 0;
}
