// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync_pair.h"

#include "core/sync/computer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace testing {

namespace {

using namespace std::chrono_literals;

// Runs two Syncthing processes on the loopback address, each with its own home, config and data
// folder under one temporary directory, so a test can write on one side and compare the other.
// start() makes keys and device ids, writes each config with the other's id and port, launches
// both and waits for the connection. After that settle() scans and polls the REST API until both
// folders agree, while stop() and start(side) take one side down and up. The pair's bool steps
// return false with the reason in error_.
constexpr char FOLDER_ID[] = "quillaby-data";

// Gives two hex digits for each random byte. The buffer is filled as 32-bit words, so `bytes` has
// to be a multiple of 4: 16 makes four words and 32 digits.
QString random_text(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), bytes / 4);
    return QString::fromLatin1(raw.toHex());
}

// Free ports on the loopback address, all different: each is held while the
// next is found.
QList<quint16> free_ports(int n)
{
    std::vector<std::unique_ptr<QTcpServer>> held;
    QList<quint16> ports;
    for (int i = 0; i < n; ++i) {
        auto server = std::make_unique<QTcpServer>();
        // Port 0 lets the system choose. One failure gives an empty list, which start() recognises
        // by its size.
        if (!server->listen(QHostAddress::LocalHost, 0))
            return {};
        ports.append(server->serverPort());
        held.push_back(std::move(server));
    }
    // The listeners close as `held` goes out of scope, which frees the ports for Syncthing to
    // bind.
    return ports;
}

// Picks out Syncthing's own entries, so that files() and the digests skip them. The marker and the
// versions folder are matched from the folder's root, temporary files by name at any depth, as in
// sub/.syncthing.a.json.tmp. Conflict copies match none of these and so count as ordinary files.
bool is_engine_file(const QString& relative)
{
    const QString name = QFileInfo(relative).fileName();
    return relative == QLatin1String(".stfolder") || relative.startsWith(QLatin1String(".stfolder/"))
        || relative.startsWith(QLatin1String(".stversions/"))
        || (name.startsWith(QLatin1String(".syncthing.")) && name.endsWith(QLatin1String(".tmp")))
        || (name.startsWith(QLatin1String("~syncthing~")) && name.endsWith(QLatin1String(".tmp")));
}

// Each file's digest by relative path: what "the same files with the same
// bytes" compares.
QMap<QString, QByteArray> digests(const SyncSide& side)
{
    // Maps compare by key and value, so a file that one side lacks is as much a difference as one
    // with other bytes.
    QMap<QString, QByteArray> out;
    for (const QString& path : side.files()) {
        out.insert(path, QCryptographicHash::hash(side.read(path), QCryptographicHash::Sha256));
    }
    return out;
}

// A call to a side's REST address, with its API key.
QNetworkRequest rest_request(const SyncSide& side, const QString& path)
{
    // `path` is put straight after the port, so it must begin with a slash and may carry a query.
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(side.gui_port()).arg(path)));
    request.setRawHeader("X-API-Key", side.api_key().toLatin1());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return request;
}

// Waits for every reply until the deadline; false when one did not finish.
bool wait_for(const QList<QNetworkReply*>& replies, std::chrono::milliseconds deadline)
{
    // One clock serves the whole list, so the deadline covers all replies together: of 60 s, a
    // first reply taking 45 leaves 15 for the rest.
    QElapsedTimer clock;
    clock.start();
    for (QNetworkReply* reply : replies) {
        // A finished reply has sent its signal already; waiting for it again would use up the
        // remaining time.
        if (reply->isFinished())
            continue;
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        const qint64 left = deadline.count() - clock.elapsed();
        if (left <= 0)
            return false;
        QTimer::singleShot(left, &loop, &QEventLoop::quit);
        loop.exec();
        // The loop ends on the reply or on the timer, and this tells which.
        if (!reply->isFinished())
            return false;
    }
    // True means the replies ended, with or without an error; callers still look at error().
    return true;
}

} // namespace

// ---------------------------------------------------------------- one side

QString SyncSide::folder() const
{
    return root_ + QStringLiteral("/data");
}

// The folder lies under the XDG_CONFIG_HOME that environment() sets, so the two paths have to
// change together.
QString SyncSide::settings_dir() const
{
    return root_ + QStringLiteral("/config/quillaby");
}

// Starts from the test's own environment, so PATH and the like stay, then moves the home and both
// XDG folders under root_. Setting the XDG variables outright keeps values inherited from the test
// run from pointing both sides at one place.
QProcessEnvironment SyncSide::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root_ + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root_ + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root_ + QStringLiteral("/home/.local/share"));
    // Both sides share one computer, so each passes its own name here.
    env.insert(QLatin1String(shared_care::HOST_NAME_VARIABLE), name_);
    return env;
}

bool SyncSide::running() const
{
    // The pointer is null before the first launch and after stop() or end(). A process that is
    // still starting counts as not running.
    return process_ && process_->state() == QProcess::Running;
}

// Replaces the whole file and makes its parent folders as needed. The flush is part of the check,
// so an error that shows when the buffer is written out counts too; a failure ends the test
// program, since later comparisons would mean nothing.
void SyncSide::write(const QString& path, const QByteArray& bytes) const
{
    const QString full = QDir(folder()).filePath(path);
    QDir().mkpath(QFileInfo(full).path());
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()
        || !f.flush())
        qFatal("could not write %s", qPrintable(full));
}

// A missing file and an empty one both give empty bytes; exists() tells them apart.
QByteArray SyncSide::read(const QString& path) const
{
    QFile f(QDir(folder()).filePath(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool SyncSide::exists(const QString& path) const
{
    return QFileInfo::exists(QDir(folder()).filePath(path));
}

bool SyncSide::remove(const QString& path) const
{
    return QFile::remove(QDir(folder()).filePath(path));
}

// Paths are relative to folder() even when `under` narrows the search, so they can go straight
// back into read() or remove(): `under` "a" gives "a/b.json". Hidden files are included, and the
// list is sorted because the iterator promises no order.
QStringList SyncSide::files(const QString& under) const
{
    const QDir root(folder());
    QStringList out;
    QDirIterator it(under.isEmpty() ? folder() : root.filePath(under),
                    QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        if (!is_engine_file(relative))
            out.append(relative);
    }
    out.sort();
    return out;
}

// ---------------------------------------------------------------- the pair

SyncPair::SyncPair()
{
    // Under the test's own output folder where it has one, so a run that was
    // killed leaves nothing elsewhere; what such a run left goes first.
    const QString out = qEnvironmentVariable("QUILLABY_TEST_OUT");
    if (!out.isEmpty()) {
        QDir().mkpath(out);
        // Sweeps once per process. A second pair made in the same run would otherwise delete the
        // folder the first is still using.
        static bool swept = false;
        if (!swept) {
            swept = true;
            for (const QString& old : QDir(out).entryList({QStringLiteral("pair-*")}, QDir::Dirs))
                QDir(QDir(out).filePath(old)).removeRecursively();
        }
    }
    // The X's are replaced by random characters, and the folder goes with this object. The "pair-"
    // prefix has to keep matching the pattern swept above.
    dir_ = std::make_unique<QTemporaryDir>(
        out.isEmpty() ? QDir::tempPath() + QStringLiteral("/quillaby-pair-XXXXXX")
                      : QDir(out).filePath(QStringLiteral("pair-XXXXXX")));
    // Only the loopback address is ever asked, never through a proxy.
    net_.setProxy(QNetworkProxy::NoProxy);
}

// The processes end here in the body, before the members are destroyed: dir_ removes the folder
// that they write their databases and logs in. A side that was never launched is passed over by
// end().
SyncPair::~SyncPair()
{
    end(a_);
    end(b_);
}

// Returns false so that a caller can record the reason and leave in one statement. A later failure
// replaces an earlier one.
bool SyncPair::fail(const QString& why)
{
    error_ = why;
    return false;
}

// Gives an empty string when there is no log, so it can be added to any message. Up to 15 pieces
// are kept: of 40 it takes those from index 25 on, and of 10 the start is held at 0 instead of -5.
// The empty piece after a final newline counts as one.
QString SyncPair::log_tail(const SyncSide& side) const
{
    QFile f(side.log_);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QList<QByteArray> lines = f.readAll().split('\n');
    return QStringLiteral("\n--- %1's Syncthing log, last lines:\n").arg(side.name_)
         + QString::fromUtf8(lines.mid(std::max<qsizetype>(0, lines.size() - 15)).join('\n'));
}

bool SyncPair::start()
{
    if (!dir_->isValid())
        return fail(QStringLiteral("no temporary folder: %1").arg(dir_->errorString()));
    program_ = QStandardPaths::findExecutable(QStringLiteral("syncthing"));
    if (program_.isEmpty())
        return fail(QStringLiteral("syncthing is not installed (Debian's package syncthing; "
                                   "scripts/deps.sh installs it)"));
    // Both sides are set up before either config is written, because each config names the other's
    // device id.
    if (!set_up(a_, QStringLiteral("laptop-A")) || !set_up(b_, QStringLiteral("laptop-B")))
        return false;
    // Ports found free may be taken before the instance binds them (other
    // tests run at the same time): then again with others.
    for (int attempt = 1;; ++attempt) {
        // Two for each side: one for the REST API, one for the connection between the engines.
        const QList<quint16> ports = free_ports(4);
        if (ports.size() != 4)
            return fail(QStringLiteral("no free ports on the loopback address"));
        a_.gui_port_ = ports[0];
        a_.listen_port_ = ports[1];
        b_.gui_port_ = ports[2];
        b_.listen_port_ = ports[3];
        // The order matters: both configs are on disk before a launch, and both engines are
        // launched before the first wait, so they come up side by side.
        if (write_config(a_, b_) && write_config(b_, a_) && launch(a_) && launch(b_)
            && wait_ready(a_) && wait_ready(b_))
            break;
        // One side may have come up while the other failed, so both end before new ports are
        // written. Keys and device ids are kept from set_up(). After the third attempt the last
        // reason stays in error_.
        end(a_);
        end(b_);
        if (attempt == 3)
            return false;
    }
    // Each side is asked for its own view, since one may report the link before the other does.
    return connected(a_, b_, true, 60s) && connected(b_, a_, true, 60s);
}

bool SyncPair::set_up(SyncSide& side, const QString& name)
{
    // The name and root come first: folder(), settings_dir() and environment() build on them.
    side.name_ = name;
    side.root_ = dir_->filePath(name);
    side.api_key_ = random_text(16);
    side.log_ = side.root_ + QStringLiteral("/syncthing.log");
    const QString home = side.root_ + QStringLiteral("/syncthing");
    // Syncthing refuses to sync a folder without its marker, so .stfolder is made in advance, and
    // the data folder along with it.
    for (const QString& dir : {home, side.folder() + QStringLiteral("/.stfolder"),
                               side.settings_dir(), side.root_ + QStringLiteral("/home")})
        if (!QDir().mkpath(dir))
            return fail(QStringLiteral("could not make %1").arg(dir));

    // Its keys, then its device id from them.
    QProcess generate;
    generate.setProcessEnvironment(side.environment());
    generate.start(program_, {QStringLiteral("generate"), QStringLiteral("--home=") + home,
                              QStringLiteral("--no-default-folder")});
    // waitForFinished also gives false when the program could not be started, so that case ends
    // here as well.
    if (!generate.waitForFinished(60000) || generate.exitCode() != 0)
        return fail(QStringLiteral("syncthing generate failed for %1: %2")
                        .arg(name, QString::fromUtf8(generate.readAll())));
    QProcess id;
    id.start(program_, {QStringLiteral("serve"), QStringLiteral("--home=") + home,
                        QStringLiteral("--device-id")});
    if (!id.waitForFinished(30000) || id.exitCode() != 0)
        return fail(QStringLiteral("no device id for %1").arg(name));
    side.device_id_ = QString::fromUtf8(id.readAllStandardOutput()).trimmed();
    // A device id is eight groups of seven characters joined by hyphens: 56 + 7 = 63. Anything
    // else, such as a message printed in its place, stops here before it gets into a config.
    if (side.device_id_.size() != 63)
        return fail(QStringLiteral("unexpected device id for %1: %2").arg(name, side.device_id_));
    return true;
}

// Writes the config for `side`, with `other` as its one peer. Both must have been through set_up()
// and have their ports. The hourly rescan is too slow for a test, so changes are noticed by the
// folder watcher after its delay or by an explicit scan(). The bare percent signs in the XML
// survive arg(), which replaces only those followed by a number.
bool SyncPair::write_config(const SyncSide& side, const SyncSide& other)
{
    // Every folder setting is given: left out, some take a value other than
    // the usual one (no conflict copies at all, for one).
    const QString folder = QStringLiteral(R"(
  <folder id="%1" label="Quillaby" path="%2" type="sendreceive" rescanIntervalS="3600" fsWatcherEnabled="true" fsWatcherDelayS="1" ignorePerms="false" autoNormalize="true">
    <filesystemType>basic</filesystemType>
    <device id="%3"></device>
    <device id="%4"></device>
    <minDiskFree unit="%">0</minDiskFree>
    <versioning><cleanupIntervalS>3600</cleanupIntervalS><fsPath></fsPath><fsType>basic</fsType></versioning>
    <copiers>0</copiers><pullerMaxPendingKiB>0</pullerMaxPendingKiB><hashers>0</hashers><order>random</order>
    <ignoreDelete>false</ignoreDelete><scanProgressIntervalS>0</scanProgressIntervalS><pullerPauseS>0</pullerPauseS>
    <maxConflicts>10</maxConflicts><disableSparseFiles>false</disableSparseFiles><disableTempIndexes>false</disableTempIndexes>
    <paused>false</paused><weakHashThresholdPct>25</weakHashThresholdPct><markerName>.stfolder</markerName>
    <copyOwnershipFromParent>false</copyOwnershipFromParent><modTimeWindowS>0</modTimeWindowS><maxConcurrentWrites>2</maxConcurrentWrites>
    <disableFsync>false</disableFsync><blockPullOrder>standard</blockPullOrder><copyRangeMethod>standard</copyRangeMethod>
    <caseSensitiveFS>false</caseSensitiveFS><junctionsAsDirs>false</junctionsAsDirs>
  </folder>)")
                               .arg(QLatin1String(FOLDER_ID), side.folder(), side.device_id_,
                                    other.device_id_);
    // The peer gets a fixed loopback address and port, because discovery is switched off in the
    // options and there is no other way to find it. The side's own entry needs no address to dial.
    const QString devices = QStringLiteral(R"(
  <device id="%1" name="%2" compression="metadata" introducer="false"><address>dynamic</address><paused>false</paused><autoAcceptFolders>false</autoAcceptFolders></device>
  <device id="%3" name="%4" compression="metadata" introducer="false"><address>tcp://127.0.0.1:%5</address><paused>false</paused><autoAcceptFolders>false</autoAcceptFolders></device>)")
                                .arg(side.device_id_, side.name_, other.device_id_, other.name_)
                                .arg(other.listen_port_);
    // Discovery, relays and NAT traversal are off, so the two engines deal with each other alone,
    // and a lost link is dialled again after a second.
    const QString rest = QStringLiteral(R"(
  <gui enabled="true" tls="false" debugging="false"><address>127.0.0.1:%1</address><apikey>%2</apikey></gui>
  <options>
    <listenAddress>tcp://127.0.0.1:%3</listenAddress>
    <globalAnnounceEnabled>false</globalAnnounceEnabled>
    <localAnnounceEnabled>false</localAnnounceEnabled>
    <relaysEnabled>false</relaysEnabled>
    <natEnabled>false</natEnabled>
    <urAccepted>-1</urAccepted>
    <urInitialDelayS>86400</urInitialDelayS>
    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
    <crashReportingEnabled>false</crashReportingEnabled>
    <stunKeepaliveStartS>0</stunKeepaliveStartS>
    <startBrowser>false</startBrowser>
    <reconnectionIntervalS>1</reconnectionIntervalS>
    <setLowPriority>false</setLowPriority>
    <minHomeDiskFree unit="%">0</minHomeDiskFree>
    <announceLANAddresses>false</announceLANAddresses>
  </options>)")
                             .arg(side.gui_port_)
                             .arg(side.api_key_)
                             .arg(side.listen_port_);
    const QString xml = QStringLiteral("<configuration version=\"36\">") + folder + devices + rest
                      + QStringLiteral("\n</configuration>\n");
    // Overwrites the config that `syncthing generate` left. The keys beside it stay, and with them
    // the device id.
    QFile f(side.root_ + QStringLiteral("/syncthing/config.xml"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(xml.toUtf8()) < 0)
        return fail(QStringLiteral("could not write %1").arg(f.fileName()));
    return true;
}

bool SyncPair::launch(SyncSide& side)
{
    side.process_ = std::make_unique<QProcess>();
    QProcess& p = *side.process_;
    QProcessEnvironment env = side.environment();
    // One process (no monitor that would restart it), no upgrade, no folder
    // of its own.
    env.insert(QStringLiteral("STMONITORED"), QStringLiteral("1"));
    env.insert(QStringLiteral("STNOUPGRADE"), QStringLiteral("1"));
    env.insert(QStringLiteral("STNORESTART"), QStringLiteral("1"));
    env.insert(QStringLiteral("STNODEFAULTFOLDER"), QStringLiteral("1"));
    // An inherited STTRACE would fill the log with debug output and push the useful lines out of
    // log_tail().
    env.remove(QStringLiteral("STTRACE"));
    for (const char* proxy : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        env.remove(QLatin1String(proxy));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Appending keeps the earlier runs of a side that is stopped and started again. Writing to a
    // file also means that nobody has to drain a pipe while the engine runs.
    p.setStandardOutputFile(side.log_, QIODevice::Append);
#ifdef Q_OS_LINUX
    // Should the test die without its destructors, the instances go too.
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    p.start(program_, {QStringLiteral("serve"),
                       QStringLiteral("--home=") + side.root_ + QStringLiteral("/syncthing"),
                       QStringLiteral("--no-browser"), QStringLiteral("--no-restart"),
                       QStringLiteral("--no-upgrade"), QStringLiteral("--no-default-folder"),
                       QStringLiteral("--skip-port-probing"), QStringLiteral("--logflags=3")});
    // This says that the program was started, not that it answers; wait_ready() has to follow.
    if (!p.waitForStarted(30000))
        return fail(QStringLiteral("could not start syncthing for %1: %2")
                        .arg(side.name_, p.errorString()));
    return true;
}

bool SyncPair::wait_ready(SyncSide& side)
{
    // The status lists listeners by their configured address, so this text must match the
    // listenAddress in write_config() exactly.
    const QString listener = QStringLiteral("tcp://127.0.0.1:%1").arg(side.listen_port_);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        // Checked on each round, so an engine that quits early is reported at once and not after
        // the full minute.
        if (!side.running())
            return fail(QStringLiteral("%1's syncthing ended as it started").arg(side.name_)
                        + log_tail(side));
        // No answer yet is normal while the engine starts, and the loop simply asks again.
        if (const auto status = get(side, QStringLiteral("/rest/system/status"))) {
            const QJsonObject listening =
                status->value(QStringLiteral("connectionServiceStatus")).toObject()
                    .value(listener).toObject();
            // A text here means that the port could not be bound, which start() answers with new
            // ports. An empty entry means that the listener has not been reported yet, so the
            // polling goes on.
            const QJsonValue why = listening.value(QStringLiteral("error"));
            if (!listening.isEmpty() && !why.isNull() && !why.isUndefined())
                return fail(QStringLiteral("%1 could not listen on %2: %3")
                                .arg(side.name_, listener, why.toString()));
            if (!listening.isEmpty())
                return true;
        }
        QTest::qWait(100);
    }
    return fail(QStringLiteral("%1's syncthing did not answer in time").arg(side.name_) + log_tail(side));
}

// Ends a side whatever state it is in and reports nothing, which suits cleaning up. It can be
// called twice, since the pointer is null after the first time. An engine that ignores the polite
// request for 15 s is killed.
void SyncPair::end(SyncSide& side)
{
    if (!side.process_)
        return;
    if (side.running()) {
        side.process_->terminate();  // Syncthing stops cleanly on SIGTERM
        if (!side.process_->waitForFinished(15000)) {
            side.process_->kill();
            side.process_->waitForFinished(5000);
        }
    }
    side.process_.reset();
}

// Gives nothing on a timeout, an error status or a body that is not a JSON object. error_ is left
// alone, because callers poll and an unanswered question is no failure yet.
std::optional<QJsonObject> SyncPair::get(const SyncSide& side, const QString& path)
{
    // Deleting the reply also drops a request that is still under way after the time limit.
    std::unique_ptr<QNetworkReply> reply(net_.get(rest_request(side, path)));
    if (!wait_for({reply.get()}, 10s) || reply->error() != QNetworkReply::NoError)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Sends an empty body, so what the call needs goes into the path. Unlike get(), a failure is
// recorded at once.
bool SyncPair::post(const SyncSide& side, const QString& path)
{
    std::unique_ptr<QNetworkReply> reply(net_.post(rest_request(side, path), QByteArray()));
    if (!wait_for({reply.get()}, 30s) || reply->error() != QNetworkReply::NoError)
        return fail(QStringLiteral("%1: POST %2 failed: %3")
                        .arg(side.name_, path, reply->errorString()));
    return true;
}

bool SyncPair::scan(std::initializer_list<SyncSide*> sides)
{
    // All at once: one side's scan reaching the other before that one has
    // scanned would be a different case.
    std::vector<std::unique_ptr<QNetworkReply>> replies;
    // Borrowed pointers for wait_for(); `replies` owns the objects and lives until the return.
    QList<QNetworkReply*> waiting;
    for (SyncSide* side : sides) {
        replies.emplace_back(net_.post(
            rest_request(*side, QStringLiteral("/rest/db/scan?folder=") + QLatin1String(FOLDER_ID)),
            QByteArray()));
        waiting.append(replies.back().get());
    }
    // Syncthing answers this call when the scan is done, so a finished reply means a finished
    // scan.
    if (!wait_for(waiting, 60s))
        return fail(QStringLiteral("a scan did not finish in time"));
    for (const auto& reply : replies)
        if (reply->error() != QNetworkReply::NoError)
            return fail(QStringLiteral("a scan failed: %1").arg(reply->errorString()));
    return true;
}

// Waits until `side` reports the link to `peer` as `want`: true for connected, false for gone. It
// looks at least once, however short the deadline.
bool SyncPair::connected(SyncSide& side, SyncSide& peer, bool want, std::chrono::milliseconds deadline)
{
    QElapsedTimer clock;
    clock.start();
    do {
        if (const auto c = get(side, QStringLiteral("/rest/system/connections"))) {
            // A peer missing from the answer reads as false, so it counts as not connected. A
            // question that got no answer counts as neither.
            const bool is = c->value(QStringLiteral("connections")).toObject()
                                .value(peer.device_id_).toObject()
                                .value(QStringLiteral("connected")).toBool();
            if (is == want)
                return true;
        }
        QTest::qWait(100);
    } while (clock.elapsed() < deadline.count());
    return fail(QStringLiteral("%1 %2 %3 in time").arg(side.name_,
                want ? QStringLiteral("did not connect to") : QStringLiteral("still sees"), peer.name_)
                + log_tail(side));
}

bool SyncPair::settle(std::chrono::milliseconds deadline)
{
    for (SyncSide* side : {&a_, &b_})
        if (!side->running())
            return fail(QStringLiteral("%1 is stopped: nothing can settle").arg(side->name_));
    QElapsedTimer clock;
    clock.start();
    // Files written a moment ago become known to both engines here; without it the first looks
    // could find two idle sides that had not noticed them.
    if (!scan({&a_, &b_}))
        return false;
    const QString folder = QLatin1String(FOLDER_ID);
    QString last;          // what the sides said at the last look
    QString settled_once;  // the same, when it looked settled the time before
    do {
        QStringList why;
        QStringList said;
        for (SyncSide* side : {&a_, &b_}) {
            SyncSide& peer = other(*side);
            const auto status = get(*side, QStringLiteral("/rest/db/status?folder=") + folder);
            // Asks this side how complete it believes the peer to be, which can lag behind what
            // the peer says of itself.
            const auto seen = get(*side, QStringLiteral("/rest/db/completion?folder=%1&device=%2")
                                             .arg(folder, peer.device_id_));
            const auto links = get(*side, QStringLiteral("/rest/system/connections"));
            // Without all three answers the side can't be judged, so this look counts as
            // unsettled.
            if (!status || !seen || !links) {
                why << side->name_ + QStringLiteral(" did not answer");
                continue;
            }
            const auto n = [&](const char* key) { return status->value(QLatin1String(key)).toInteger(); };
            const QString state = status->value(QStringLiteral("state")).toString();
            if (state != QLatin1String("idle"))
                why << QStringLiteral("%1 is %2").arg(side->name_, state);
            // Being idle is not enough: an engine also rests between failed attempts, so nothing
            // may be needed or failed, and the local counts must equal the global ones.
            if (n("needTotalItems") != 0 || n("pullErrors") != 0
                || n("inSyncFiles") != n("globalFiles") || n("inSyncBytes") != n("globalBytes"))
                why << QStringLiteral("%1 needs %2 items (%3 failed)")
                           .arg(side->name_).arg(n("needTotalItems")).arg(n("pullErrors"));
            // A missing completion value reads as 0 and so counts as unsettled.
            if (seen->value(QStringLiteral("completion")).toDouble() < 100.0
                || seen->value(QStringLiteral("needItems")).toInteger() != 0)
                why << QStringLiteral("%1 sees %2 at %3 %")
                           .arg(side->name_, peer.name_)
                           .arg(seen->value(QStringLiteral("completion")).toDouble());
            if (!links->value(QStringLiteral("connections")).toObject().value(peer.device_id_)
                     .toObject().value(QStringLiteral("connected")).toBool())
                why << QStringLiteral("%1 is not connected").arg(side->name_);
            // The sequence number and totals sum up this look. A change that comes and goes
            // between two looks still moves the sequence.
            said << QStringLiteral("%1: seq %2, global %3 files %4 bytes %5 deleted")
                        .arg(side->name_)
                        .arg(n("sequence"))
                        .arg(n("globalFiles"))
                        .arg(n("globalBytes"))
                        .arg(n("globalDeleted"));
        }
        // The files are read and hashed only once both engines report agreement, as the last proof
        // that the bytes on disk match.
        if (why.isEmpty() && digests(a_) != digests(b_))
            why << QStringLiteral("the folders differ");
        last = said.join(QStringLiteral("; ")) + QStringLiteral(" — ") + why.join(QStringLiteral(", "));
        // Settled twice running with nothing new in between.
        if (why.isEmpty() && last == settled_once)
            return true;
        // An unsettled look clears the memory, so the two good looks have to follow each other.
        // With sequence 12 and then 13, the second is stored and a third look with 13 is needed.
        settled_once = why.isEmpty() ? last : QString();
        QTest::qWait(why.isEmpty() ? 300 : 200);
    } while (clock.elapsed() < deadline.count());
    return fail(QStringLiteral("the folders did not settle in time: ") + last + log_tail(a_)
                + log_tail(b_));
}

bool SyncPair::stop(SyncSide& side)
{
    if (!side.running())
        return fail(QStringLiteral("%1 is stopped already").arg(side.name_));
    side.process_->terminate();  // Syncthing stops cleanly on SIGTERM
    if (!side.process_->waitForFinished(30000)) {
        // Asks once more and then kills, so the side is down even though the call reports a
        // failure.
        end(side);
        return fail(QStringLiteral("%1's syncthing did not stop when asked").arg(side.name_));
    }
    side.process_.reset();
    // Waits until the other side has noticed. Otherwise a quick start(side) could take its stale
    // report of the old link for the new one.
    return !other(side).running() || connected(other(side), side, false, 30s);
}

// Uses the keys, ports and config that the pair's start() left, so that one must have succeeded
// before.
bool SyncPair::start(SyncSide& side)
{
    if (side.running())
        return fail(QStringLiteral("%1 is running already").arg(side.name_));
    // The link is awaited only when the other side is up; with it stopped, being ready is all that
    // can be asked.
    return launch(side) && wait_ready(side)
        && (!other(side).running()
            || (connected(side, other(side), true, 60s) && connected(other(side), side, true, 60s)));
}

// Both engines stopped stand for two computers that can't reach each other:
// the folders stay as they are for the program on each side to write in.
// (Pausing the devices instead would do, but Syncthing then takes 20 s or
// more to dial again.)
bool SyncPair::cut_off()
{
    // The first stop waits until b_ sees a_ gone; the second has no running peer left to ask.
    return stop(a_) && stop(b_);
}

// Each instance scans its folder as it starts, before it takes anything from
// the other.
bool SyncPair::reconnect()
{
    // a_ comes up alone and returns once ready; starting b_ then waits for the link both ways.
    // Being connected does not mean being in step, so settle() is still needed before files are
    // compared.
    return start(a_) && start(b_);
}

} // namespace testing
