#include "exchange/Export.h"

#include "data/Connection.h"
#include "exchange/CsvWriter.h"
#include "exchange/VCardWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <optional>

namespace exchange {

namespace {

// The directory's identity; a file too old to carry one (opened read-only, not upgraded) is
// known by its path instead.
QUuid directoryUuid(Connection& connection)
{
    QString uid = directoryIdentity(connection);
    if (uid.isEmpty())
        uid = connection.path();
    return QUuid::fromRfc4122(QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256).left(16));
}

// The photo files, written into a temporary folder inside the one asked for and moved there
// when the export is complete. The folders are made with the first photo; one made for an export
// that does not complete is taken away again.
class PhotoFiles {
public:
    explicit PhotoFiles(const QString& folder)
        : m_folder(folder)
    {
    }
    ~PhotoFiles()
    {
        if (m_complete)
            return;
        m_temporary.reset();
        if (m_made)
            QDir().rmdir(m_folder);
    }
    PhotoFiles(const PhotoFiles&) = delete;
    PhotoFiles& operator=(const PhotoFiles&) = delete;

    // The name the export gives the photo.
    QString write(qint64 serialNumber, const QByteArray& photo)
    {
        if (!m_temporary)
            begin();
        const QString name = QStringLiteral("%1.jpg").arg(serialNumber);
        QFile file(m_temporary->filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(photo) != photo.size() || !file.flush())
            throw ExportError(QStringLiteral("cannot write the photo %1: %2").arg(file.fileName(), file.errorString()));
        m_names.append(name);
        return QDir(m_folder).filePath(name);
    }

    void complete()
    {
        for (const QString& name : std::as_const(m_names)) {
            std::error_code error;
            std::filesystem::rename(QFile::encodeName(m_temporary->filePath(name)).toStdString(),
                QFile::encodeName(QDir(m_folder).filePath(name)).toStdString(), error);
            if (error)
                throw ExportError(QStringLiteral("cannot put the photo %1 into %2: %3")
                                      .arg(name, m_folder, QString::fromStdString(error.message())));
        }
        m_complete = true;
    }

private:
    void begin()
    {
        m_made = !QFileInfo::exists(m_folder);
        if (!QDir().mkpath(m_folder))
            throw ExportError(QStringLiteral("cannot make the photo folder %1").arg(m_folder));
        m_temporary.emplace(QDir(m_folder).filePath(QStringLiteral(".kalvora-photos-XXXXXX")));
        if (!m_temporary->isValid())
            throw ExportError(
                QStringLiteral("cannot write in the photo folder %1: %2").arg(m_folder, m_temporary->errorString()));
    }

    QString m_folder;
    std::optional<QTemporaryDir> m_temporary;
    QStringList m_names;
    bool m_made = false;
    bool m_complete = false;
};

} // namespace

ExportSummary exportRecords(Connection& connection, const Selection& selection, const ExportOptions& options,
    QIODevice& device, ExportProgress* progress)
{
    ExportSummary summary;
    SelectionReader reader(connection, selection);
    const ExportFields fields(connection, options.keepAsStored);
    std::optional<PhotoFiles> photoFiles;
    if (!options.photoFolder.isEmpty())
        photoFiles.emplace(options.photoFolder);

    std::optional<CsvWriter> csv;
    std::optional<VCardWriter> cards;
    if (options.format == ExportFormat::Csv)
        csv.emplace(device, options.byteOrderMark, photoFiles.has_value());
    else
        cards.emplace(device,
            options.format == ExportFormat::VCard3 ? VCardWriter::Version::V3 : VCardWriter::Version::V4,
            directoryUuid(connection));
    const bool readPhotos = photoFiles || (cards && options.cardPhotos);

    if (progress)
        progress->started(reader.count());
    for (;;) {
        const std::vector<SelectedRecord>& chunk = reader.next();
        if (chunk.empty())
            break;
        for (const SelectedRecord& record : chunk) {
            if (progress && progress->cancelled()) {
                summary.cancelled = true;
                return summary;
            }
            const ExportedRecord exported = fields.convert(record, summary.problems);
            QByteArray photo;
            if (readPhotos && record.hasPhoto)
                photo = reader.photoOf(record.serialNumber);
            QString photoName;
            if (photoFiles && !photo.isEmpty()) {
                photoName = photoFiles->write(record.serialNumber, photo);
                ++summary.photos;
            }
            if (csv) {
                csv->write(exported, photoName);
            } else {
                const bool withPhoto = options.cardPhotos && !photo.isEmpty();
                cards->write(exported, withPhoto ? photo : QByteArray());
                if (withPhoto && !photoFiles)
                    ++summary.photos;
            }
            ++summary.records;
        }
        if (progress)
            progress->advanced(summary.records);
    }
    if (csv)
        csv->finish();
    else
        cards->finish();
    if (photoFiles)
        photoFiles->complete();
    return summary;
}

ExportSummary exportRecords(Connection& connection, const Selection& selection, const ExportOptions& options,
    const QString& path, ExportProgress* progress)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    ExportSummary summary = exportRecords(connection, selection, options, file, progress);
    if (summary.cancelled) {
        file.cancelWriting();
        return summary;
    }
    if (!file.commit())
        throw ExportError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return summary;
}

QString exportedText(qint64 records, const QString& path)
{
    return QStringLiteral("%1 %2 exported to %3")
        .arg(QLocale(QLocale::English).toString(records),
            records == 1 ? QStringLiteral("record") : QStringLiteral("records"), QDir::toNativeSeparators(path));
}

QString summaryText(const ExportSummary& summary)
{
    const QLocale english(QLocale::English);
    auto counted = [&](qint64 count, const char* one, const char* many) {
        return english.toString(count) + u' ' + QString::fromLatin1(count == 1 ? one : many);
    };
    QString text = QStringLiteral("%1 written, %2 written, %3 not converted in full\n")
                       .arg(counted(summary.records, "record", "records"), counted(summary.photos, "photo", "photos"),
                           counted(qint64(summary.problems.size()), "text", "texts"));
    for (const ConversionProblem& problem : summary.problems)
        text += QStringLiteral("record %1, %2: %3\n").arg(problem.serialNumber).arg(problem.field, problem.description);
    return text;
}

} // namespace exchange
