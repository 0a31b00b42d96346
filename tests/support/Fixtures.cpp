/*
 * Gives each test a fresh database copied from a template built once per process, inside a
 * temporary program folder, with a connected data module; LoggedInTest adds a current operator.
 * SetUp must set the program folder before copying, because the database path comes from it.
 * TearDown resets the process-wide program folder, clock and operator so the next test starts
 * clean.
 */
#include "Fixtures.h"

#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/DbSetup.h"

#include <QDir>
#include <QFile>

namespace {
// Building the schema once per process and copying the file is much cheaper than
// running the scripts for every test.
QString templateDatabase()
{
    // Static, so the template outlives every test and is built only on the first call.
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("template.mdb"));
        DbSetup::createDatabase(path);
    }
    return path;
}
}  // namespace

void DbTest::SetUp()
{
    ASSERT_TRUE(tmp.isValid());
    AppPaths::setProgramDir(tmp.path());
    ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("data"))));
    // The target path comes from the program folder set just above.
    ASSERT_TRUE(QFile::copy(templateDatabase(), AppPaths::databasePath()));
    // The copy is made readable and writable by its owner, whatever permissions it came with.
    QFile::setPermissions(AppPaths::databasePath(), QFile::ReadOwner | QFile::WriteOwner);
    dm = std::make_unique<TdmMain>();
    ASSERT_TRUE(dm->ConnectDatabase()) << dm->lastError().toStdString();
}

void DbTest::TearDown()
{
    // The data module goes before the program folder is cleared.
    dm.reset();
    AppPaths::setProgramDir(QString());
    Clock::setNow(QDateTime());
    OperNo.clear();
    OperName.clear();
}

void DbTest::writeFile(const QString& name, const QByteArray& bytes) const
{
    QFile f(tmp.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void DbTest::addColorsAndSizes()
{
    conn().exec(
        QStringLiteral("insert into colors (colorno, colorname) values ('01', '黑色'), ('02', '白色')"));
    conn().exec(QStringLiteral("insert into sizes (sizeno, sizename) values ('M', '中号'), ('L', '大号')"));
}

void LoggedInTest::SetUp()
{
    DbTest::SetUp();
    OperNo = QStringLiteral("001");
    OperName = QStringLiteral("admin");
}

void LoggedInTest::TearDown()
{
    DbTest::TearDown();
}

void LoggedInTest::loginAs(const QString& operno, const QString& opername)
{
    // An operator that already exists keeps its row; a new one gets an empty password.
    conn().exec(QStringLiteral("insert or ignore into operator (operno, opername, pwd) values (:no, :name, '')"),
                {{QStringLiteral(":no"), operno}, {QStringLiteral(":name"), opername}});
    OperNo = operno;
    OperName = opername;
}
