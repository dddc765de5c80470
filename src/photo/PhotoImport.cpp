#include "photo/PhotoImport.h"

#include "data/Queries.h"
#include "module1/Module1.h"
#include "photo/SavePic.h"

#include "ui/MessageBox.h"

#include <QFileInfo>

namespace {

bool confirmed()
{
    return ui::showMessage({.text = QStringLiteral("Are You Want To Sure ?"),
               .icon = ui::Icon::Question,
               .buttons = ui::Buttons::YesNo,
               .secondButtonDefault = true})
        == ui::Answer::Yes;
}

// A folder or nothing chosen at all is no file.
bool fileExists(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

void showNotFound(qint32 serialNumber)
{
    ui::showMessage({.text = QStringLiteral("File [%1.JPG] Not Found in Photo-Export Folder").arg(serialNumber),
        .icon = ui::Icon::Critical,
        .title = QStringLiteral("Import Failed")});
}

} // namespace

void PhotoImport::ImportPhoto(qint32 serialNumber, const QString& photoPath)
{
    if (!confirmed())
        return;
    Module1::SqlText = Queries::photoOf(serialNumber);
    std::optional<Recordset> photoSet = Module1::OpenRecordset(Module1::SqlText);
    if (!photoSet)
        return;
    if (photoSet->recordCount() > 0) {
        ui::showMessage({.text = QStringLiteral("Photo Already Present in DataBase"), .icon = ui::Icon::Information});
        return;
    }
    if (!fileExists(photoPath)) {
        showNotFound(serialNumber);
        return;
    }

    Module1::SqlText = Queries::appendPhoto();
    photoSet = Module1::OpenRecordset(Module1::SqlText);
    if (!photoSet)
        return;
    photoSet->addNew();
    // A row without its picture would refuse every later import for this record.
    if (!SavePic::StorePicture(*photoSet, photoPath))
        return;
    photoSet->setValue(QStringLiteral("Code"), serialNumber);
    if (!Module1::WriteOrExplain(QStringLiteral("The photo was not stored"), [&] { photoSet->update(); }))
        return;
    ui::showMessage(
        {.text = QStringLiteral("Data Imported Successfully...  1  Records ADDED "), .icon = ui::Icon::Information});
}

void PhotoImport::UpdatePhoto(qint32 serialNumber, const QString& photoPath)
{
    if (!confirmed())
        return;
    if (!fileExists(photoPath)) {
        showNotFound(serialNumber);
        return;
    }
    Module1::SqlText = Queries::photoOf(serialNumber);
    std::optional<Recordset> photoSet = Module1::OpenRecordset(Module1::SqlText);
    if (!photoSet || photoSet->eof())
        return;
    if (!SavePic::StorePicture(*photoSet, photoPath))
        return;
    if (!Module1::WriteOrExplain(QStringLiteral("The photo was not stored"), [&] { photoSet->update(); }))
        return;
    ui::showMessage({.text = QStringLiteral("Photo Updated !! "), .icon = ui::Icon::Information});
}

QString PhotoImport::JpegFilter()
{
    return QStringLiteral("JPEG files(*.JPG) (*.[jJ][pP][gG] *.[jJ][pP][eE][gG])");
}
