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
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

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

namespace {

// What a block of a chunk's records made; a cache line of its own, since the blocks beside it
// are being made by other threads.
struct alignas(64) Made {
    QByteArray bytes;
    std::vector<ConversionProblem> problems;
};

// The part of the work that one thread does on the blocks of a chunk it takes: the records'
// texts made ready and written as bytes. Each has its own rules and writer, whose caches are its own.
struct Worker {
    Worker(const ExportFields& rules, bool photos)
        : fields(rules)
        , cardPhotos(photos)
    {
    }

    ExportFields fields;
    std::optional<CsvWriter> csv;
    std::optional<VCardWriter> cards;
    bool cardPhotos = false;
    ExportedBytes exported;

    void run(const SelectionReader& reader, const StoredChunk& chunk, std::size_t from, std::size_t to,
        const std::vector<QByteArray>& photoNames, Made& into)
    {
        QByteArray& bytes = into.bytes;
        std::vector<ConversionProblem>& problems = into.problems;
        bytes.resize(0);
        problems.clear();
        for (std::size_t i = from; i < to; ++i) {
            const StoredChunk::Record& stored = chunk.records[i];
            fields.convert(reader, chunk, stored, exported, problems);
            if (csv)
                csv->write(bytes, exported, photoNames.empty() ? QByteArrayView() : QByteArrayView(photoNames[i]));
            else
                cards->write(bytes, exported, cardPhotos ? chunk.view(stored.photo) : QByteArrayView());
        }
    }
};

// Threads kept for the whole export, each running its part of every chunk in turn: made once
// rather than for each chunk, which on a busy machine costs more than the share itself.
class Crew {
public:
    Crew(std::size_t size, std::function<void(std::size_t)> work)
        : m_work(std::move(work))
    {
        for (std::size_t i = 0; i < size; ++i)
            m_threads.emplace_back([this, i] { serve(i); });
    }
    ~Crew()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_go.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;

    // Each thread runs work(its index) once.
    void start()
    {
        {
            const std::lock_guard lock(m_mutex);
            ++m_round;
            m_finished = 0;
        }
        m_go.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_finished == m_threads.size(); });
    }

private:
    void serve(std::size_t index)
    {
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_go.wait(lock, [&] { return m_stop || m_round != seen; });
                if (m_stop)
                    return;
                seen = m_round;
            }
            m_work(index);
            {
                const std::lock_guard lock(m_mutex);
                ++m_finished;
            }
            m_done.notify_one();
        }
    }

    std::function<void(std::size_t)> m_work;
    std::mutex m_mutex;
    std::condition_variable m_go;
    std::condition_variable m_done;
    std::uint64_t m_round = 0;
    std::size_t m_finished = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

// The threads that share a chunk: converting Kruti Dev text costs more than reading the record,
// and each record's conversion is its own. One core of those the process may use is left to the
// thread that reads: more threads than cores only take turns with it.
unsigned workerCount()
{
    return unsigned(std::clamp(QThread::idealThreadCount() - 1, 1, 8));
}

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
    const bool csv = options.format == ExportFormat::Csv;
    const bool cardPhotos = !csv && options.cardPhotos;

    // A deque: a worker, its hash among them, is made in place and never moved.
    std::deque<Worker> workers;
    for (unsigned i = 0; i < workerCount(); ++i) {
        Worker& worker = workers.emplace_back(fields, cardPhotos);
        if (csv)
            worker.csv.emplace(photoFiles.has_value());
        else
            worker.cards.emplace(
                options.format == ExportFormat::VCard3 ? VCardWriter::Version::V3 : VCardWriter::Version::V4,
                directoryUuid(connection));
    }
    BufferedOutput out(device);
    if (csv)
        out.append(workers.front().csv->headerRow(options.byteOrderMark));

    if (progress)
        progress->started(reader.count());
    // While the workers make one chunk ready, this thread reads the next.
    StoredChunk chunk;
    StoredChunk upcoming;
    std::vector<QByteArray> photoNames;
    const bool readPhotos = photoFiles || cardPhotos;
    // The crew's tasks in each round: first writing out what the round before made, then making
    // the chunk's blocks into made[round % 2], each block taken by the first thread free, so that
    // a thread given the writing or the costlier records does fewer blocks.
    constexpr std::size_t BlockSize = 50;
    std::array<std::vector<Made>, 2> made;
    std::size_t round = 0;
    std::size_t blocks = 0;
    std::atomic<std::size_t> nextTask = 0;
    std::exception_ptr writeFailure;
    auto writeMade = [&](std::size_t which) {
        for (const Made& block : made[which % 2]) {
            out.append(block.bytes);
            summary.problems.insert(summary.problems.end(), block.problems.begin(), block.problems.end());
        }
    };
    Crew crew(workers.size(), [&](std::size_t w) {
        const std::size_t size = chunk.records.size();
        for (;;) {
            const std::size_t task = nextTask.fetch_add(1, std::memory_order_relaxed);
            if (task == 0) {
                try {
                    if (round > 0)
                        writeMade(round - 1);
                } catch (...) {
                    writeFailure = std::current_exception();
                }
                continue;
            }
            if (task > blocks)
                return;
            const std::size_t from = (task - 1) * BlockSize;
            workers[w].run(
                reader, chunk, from, std::min(size, from + BlockSize), photoNames, made[round % 2][task - 1]);
        }
    });
    reader.next(chunk, readPhotos);
    while (!chunk.records.empty()) {
        if (progress && progress->cancelled()) {
            summary.cancelled = true;
            return summary;
        }
        photoNames.assign(photoFiles ? chunk.records.size() : 0, QByteArray());
        for (std::size_t i = 0; i < chunk.records.size(); ++i) {
            const StoredChunk::Record& record = chunk.records[i];
            if (!readPhotos || record.photo.size == 0)
                continue;
            if (photoFiles) {
                const QByteArrayView photo = chunk.view(record.photo);
                photoNames[i] = photoFiles->write(record.serialNumber, QByteArray(photo.data(), photo.size())).toUtf8();
            }
            ++summary.photos;
        }

        const std::size_t size = chunk.records.size();
        blocks = (size + BlockSize - 1) / BlockSize;
        made[round % 2].resize(blocks);
        nextTask = 0;
        crew.start();
        std::exception_ptr failure;
        try {
            reader.next(upcoming, readPhotos);
        } catch (...) {
            failure = std::current_exception();
        }
        crew.wait();
        if (writeFailure)
            std::rethrow_exception(writeFailure);
        if (failure)
            std::rethrow_exception(failure);
        summary.records += qint64(size);
        if (progress)
            progress->advanced(summary.records);
        std::swap(chunk, upcoming);
        ++round;
    }
    if (round > 0)
        writeMade(round - 1);
    out.flush();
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
