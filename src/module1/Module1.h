#pragma once

#include "data/Connection.h"
#include "data/Query.h"
#include "data/RecordError.h"
#include "data/Recordset.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QWidget;
namespace ui {
class ComboBox;
}

// The procedures both windows share: the one connection, queries under the program's error
// policy, filling and finding list items, and resetting a window for the next record.
namespace Module1 {

// The last query built; every caller assigns it before use.
extern Query SqlText;

Connection& DbConnection();

// Opens the operator's database file, creating it on first start, and says once when it may only
// be read. Reuses an open connection.
void OpenDatabase();

// Makes the look-alike keys of the records that wait for one: a few at once, many (a file just
// upgraded, or filled by another program) off the windows' thread behind a progress dialog, whose
// Cancel leaves them for the next time. Only on a file that takes saves; errors pass on.
void CompleteLookAlikeKeys();

// Whether the open file takes saves.
bool CanWrite();

// Runs a write that the disk may refuse (a full disk, a file made read-only, another program
// holding the file past the wait): a refusal is shown with what to do, nothing of the write stays,
// and the result is false. Any other failure passes on. what says what was not done.
bool WriteOrExplain(const QString& what, const std::function<void()>& write);

// Runs a query. A query naming a table the file lacks shows "... DataBase Not Attached" and
// ends the program; any other failure is told in plain words under its number as the title,
// and gives none.
// An empty query runs nothing and gives none.
std::optional<Recordset> OpenRecordset(const Query& query);
// The same, also handing the failure it showed to a caller that reports it further.
std::optional<Recordset> OpenRecordset(const Query& query, std::optional<RecordError>& failure);

// Runs work on the records under the same policy as OpenRecordset: false when it failed and was told.
bool RunOrReport(const std::function<void()>& job);
bool RunOrReport(const std::function<void()>& job, std::optional<RecordError>& failure);

// Refills a list from a query with the columns Name and Id, the prompt (item data 0) first
// unless it is empty, and selects item 0. Errors pass to the caller.
void FillCombo(ui::ComboBox& list, const Query& query, const QString& prompt);

// Fills the list again after its entries changed, the item chosen before chosen again (the
// prompt when it is gone); this raises Click. Nothing happens before the file is open.
void RefillCombo(ui::ComboBox& list, const Query& query, const QString& prompt);

// Empties every text box and list view of the window and puts every list but the two
// category lists back on its first item. Errors are ignored. The boxes in filled, which the
// caller sets next, are left as they are: emptying a box costs Qt about what setting it does.
void ClearControls(QWidget& window, const QList<QWidget*>& filled = {});

// The position of the first item whose item data is number; 0 when none has it.
qint16 FindComboIndex(const ui::ComboBox& list, qint16 number);

// The program's one guard for errors no procedure handles: says what failed and why, with the
// error's own message underneath, then ends the program.
void ReportUnhandledError(std::exception_ptr error);

// Ends the connection, so that the next OpenDatabase opens the file afresh.
void CloseDatabase();

} // namespace Module1
