#include "module1/Module1.h"

#include "data/Backup.h"
#include "data/Conversions.h"
#include "data/DatabaseLocation.h"
#include "data/LookAlikes.h"
#include "data/Messages.h"
#include "data/RecordError.h"
#include "hindi/LookAlike.h"

#include "ui/Application.h"
#include "ui/ComboBox.h"
#include "ui/ListView.h"
#include "ui/MessageBox.h"
#include "ui/Progress.h"
#include "ui/TextBox.h"

#include <QWidget>

#include <memory>

namespace Module1 {

Query SqlText;

Connection& DbConnection()
{
    static Connection connection;
    return connection;
}

namespace {

// While the windows have the file open, a restore does not replace it.
std::unique_ptr<Backup::WindowsHold>& windowsHold()
{
    static std::unique_ptr<Backup::WindowsHold> hold;
    return hold;
}

// Tells an upgrade's steps in its progress dialog, and passes Cancel on.
class UpgradeProgress final : public Migrations::Observer {
public:
    explicit UpgradeProgress(ui::Progress& progress)
        : m_progress(progress)
    {
    }
    void starting(int step, int steps, const QString& what) override
    {
        m_progress.setText(
            QStringLiteral("Upgrading the directory file for this version of Kalvora.\nStep %1 of %2: %3.")
                .arg(step)
                .arg(steps)
                .arg(what));
    }
    bool cancelled() const override { return m_progress.cancelled(); }

private:
    ui::Progress& m_progress;
};

} // namespace

void OpenDatabase()
{
    Connection& connection = DbConnection();
    if (connection.isOpen())
        return;
    // Whatever fails on the way, the user learns that the file could not be opened.
    try {
        const QString path = DatabaseLocation::database();
        if (path == DatabaseLocation::databasePath())
            DatabaseLocation::ensureFolder();
        // An upgrade can take a while on a large file: it runs on a connection of its own, off the
        // windows' thread, and the program's connection opens the upgraded file.
        if (Connection::needsUpgrade(path)) {
            ui::runWithProgress(QStringLiteral("Upgrading the directory"), [&path](ui::Progress& progress) {
                UpgradeProgress observer(progress);
                Connection upgrading;
                upgrading.open(path, &observer);
            });
        }
        connection.open(path);
        if (!windowsHold())
            windowsHold() = std::make_unique<Backup::WindowsHold>(path);
        try {
            CompleteLookAlikeKeys();
        } catch (const RecordError& error) {
            // A file without the tables is told by the first query the window runs.
            if (error.number() != RecordError::MissingTable)
                throw;
        }
    } catch (const RecordError& error) {
        throw error.during(RecordError::Action::Open);
    }
    if (connection.isReadOnly())
        ui::showMessage({.text = Messages::readOnlyFile(), .icon = ui::Icon::Information});
}

void CompleteLookAlikeKeys()
{
    // Below this many the keys are made at once, in about a millisecond.
    constexpr qint64 AtOnce = 1000;
    if (!CanWrite())
        return;
    const qint64 missing = LookAlikes::missingKeys(DbConnection(), AtOnce);
    if (missing == 0)
        return;
    if (missing < AtOnce) {
        LookAlikes::completeKeys(DbConnection(), &hindi::lookAlikeKey);
        return;
    }
    ui::runWithProgress(QStringLiteral("Preparing the directory"), [](ui::Progress& progress) {
        Connection keying;
        keying.open(DatabaseLocation::database());
        LookAlikes::completeKeys(keying, &hindi::lookAlikeKey, [&progress](qint64 done) {
            progress.setText(
                QStringLiteral("Preparing the check for records that look the same: %L1 records done.").arg(done));
            return progress.cancelled();
        });
    });
}

bool CanWrite()
{
    return DbConnection().isOpen() && !DbConnection().isReadOnly();
}

bool WriteOrExplain(const QString& what, const std::function<void()>& write)
{
    try {
        write();
        return true;
    } catch (const RecordError& error) {
        const std::optional<QString> refusal = Messages::refusedWrite(what, error);
        if (!refusal)
            throw;
        ui::showMessage({.text = *refusal, .icon = ui::Icon::Exclamation});
        return false;
    }
}

void CloseDatabase()
{
    DbConnection().close();
    windowsHold().reset();
}

std::optional<Recordset> OpenRecordset(const Query& query)
{
    std::optional<RecordError> failure;
    return OpenRecordset(query, failure);
}

std::optional<Recordset> OpenRecordset(const Query& query, std::optional<RecordError>& failure)
{
    failure.reset();
    if (query.isEmpty())
        return std::nullopt;
    std::optional<Recordset> rows;
    if (!RunOrReport([&] { rows = DbConnection().execute(query); }, failure))
        return std::nullopt;
    return rows;
}

bool RunOrReport(const std::function<void()>& job)
{
    std::optional<RecordError> failure;
    return RunOrReport(job, failure);
}

bool RunOrReport(const std::function<void()>& job, std::optional<RecordError>& failure)
{
    try {
        job();
        return true;
    } catch (const RecordError& error) {
        failure = error;
        if (error.number() == RecordError::MissingTable) {
            ui::showMessage({.text = error.description() + QStringLiteral(" DataBase Not Attached"),
                .icon = ui::Icon::Critical,
                .title = QStringLiteral("System Close")});
            ui::endApplication();
        }
        ui::showMessage(
            {.text = Messages::failure(error), .icon = ui::Icon::Critical, .title = QString::number(error.number())});
        return false;
    }
}

void FillCombo(ui::ComboBox& list, const Query& query, const QString& prompt)
{
    if (query.isEmpty())
        return;
    Recordset rows = DbConnection().execute(query);
    std::vector<std::pair<QString, qint32>> items;
    items.reserve(std::size_t(rows.recordCount()) + 1);
    if (!prompt.isEmpty())
        items.emplace_back(prompt, 0);
    // The columns found once; a list of no rows asks for none.
    const int name = rows.eof() ? -1 : rows.column(QStringLiteral("Name"));
    const int idColumn = rows.eof() ? -1 : rows.column(QStringLiteral("Id"));
    for (; !rows.eof(); rows.moveNext()) {
        const QVariant id = rows.value(idColumn);
        // A whole number is its own number; any other value is read as its text's leading number.
        const double number
            = id.typeId() == QMetaType::LongLong ? double(id.toLongLong()) : TextToNumber(ValueText(id));
        items.emplace_back(ValueText(rows.value(name)), RoundToInt32(number).value_or(0));
    }
    list.setItems(items);
    if (list.listCount() > 0)
        list.setListIndex(0);
}

void RefillCombo(ui::ComboBox& list, const Query& query, const QString& prompt)
{
    if (!DbConnection().isOpen())
        return;
    const qint32 chosen = list.listIndex() >= 0 ? list.itemData32(list.listIndex()) : 0;
    FillCombo(list, query, prompt);
    // The lists' numbers are 16-bit (their items were found so before).
    if (list.listCount() > 0)
        list.setListIndex(FindComboIndex(list, qint16(chosen)));
}

namespace {

bool isCleared(const QWidget* control)
{
    return qobject_cast<const ui::TextBox*>(control) || qobject_cast<const ui::MultiLineTextBox*>(control)
        || qobject_cast<const ui::ComboBox*>(control) || qobject_cast<const ui::ListView*>(control);
}

// The boxes and lists under parent in the order of findChildren. A box's or a list's own parts
// (scroll bars, a pop-up, a viewport) hold none of them and are not walked: they are most of a
// window's widgets.
void addClearedControls(const QWidget& parent, QList<QWidget*>& controls)
{
    for (QObject* child : parent.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        if (isCleared(widget))
            controls.append(widget);
        else
            addClearedControls(*widget, controls);
    }
}

QList<QWidget*> clearedControls(const QWidget& window)
{
    QList<QWidget*> controls;
    addClearedControls(window, controls);
    return controls;
}

} // namespace

void ClearControls(QWidget& window, const QList<QWidget*>& filled)
{
    for (QWidget* control : clearedControls(window)) {
        if (filled.contains(control))
            continue;
        try {
            if (auto* box = qobject_cast<ui::TextBox*>(control)) {
                box->clear();
            } else if (auto* lines = qobject_cast<ui::MultiLineTextBox*>(control)) {
                lines->clear();
            } else if (auto* list = qobject_cast<ui::ComboBox*>(control)) {
                const QString name = list->objectName();
                if (name != QLatin1String("cmbCategory1") && name != QLatin1String("cmbCategory2")
                    && list->listCount() > 0)
                    list->setListIndex(0);
            } else if (auto* view = qobject_cast<ui::ListView*>(control)) {
                view->clearEntries();
            }
        } catch (const std::exception&) {
            // A reset that fails is skipped; the walk goes on.
        }
    }
}

qint16 FindComboIndex(const ui::ComboBox& list, qint16 number)
{
    for (int i = 0; i < list.listCount(); ++i) {
        if (list.itemData32(i) == qint32(number))
            return qint16(i);
    }
    return 0;
}

void ReportUnhandledError(std::exception_ptr error)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const RecordError& e) {
        text = Messages::failure(e);
    } catch (const std::exception& e) {
        text = Messages::unexpected(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        text = Messages::unexpected(QString());
    }
    ui::showMessage({.text = text, .icon = ui::Icon::Critical});
    ui::endApplication(1);
}

} // namespace Module1
