/*
 * Checks where the program keeps its files: the TROPOLOG_HOME variable, when set, names the
 * folder, which is created if absent and joined to relative names with one slash, otherwise the
 * executable's folder is used; and stored paths have backslashes turned into slashes.
 */
#include "platform/program_folder.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets or clears TROPOLOG_HOME for one test.
class TScopedHome {
public:
    // Had tells an unset variable from one set to an empty value, so the destructor can put back
    // exactly the earlier state; a null value unsets the variable for the test.
    explicit TScopedHome(const QString &value) : Had(qEnvironmentVariableIsSet("TROPOLOG_HOME")), Old(qgetenv("TROPOLOG_HOME"))
    {
        if (value.isNull())
            qunsetenv("TROPOLOG_HOME");
        else
            qputenv("TROPOLOG_HOME", QFile::encodeName(value));
    }
    ~TScopedHome()
    {
        if (Had)
            qputenv("TROPOLOG_HOME", Old);
        else
            qunsetenv("TROPOLOG_HOME");
    }

private:
    bool Had;
    QByteArray Old;
};

}

TEST(ProgramFolder, HomeVariableOrTheExecutablesFolder)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home/tropolog"));
    {
        TScopedHome scoped(home);
        EXPECT_EQ(ProgramFolder(), home);
        // Asking for the folder creates it, here with its missing "home" parent.
        EXPECT_TRUE(QFileInfo(home).isDir()); // created
        EXPECT_EQ(ProgramFile(QStringLiteral("tropolog.ini")), home + QStringLiteral("/tropolog.ini"));
        EXPECT_EQ(ProgramFile(QStringLiteral("Temp/a.txt")), home + QStringLiteral("/Temp/a.txt"));
    }
    {
        // A trailing slash in the variable must not give a doubled slash in file paths.
        TScopedHome scoped(home + QStringLiteral("/"));
        EXPECT_EQ(ProgramFile(QStringLiteral("x")), home + QStringLiteral("/x"));
    }
    {
        // Braces, not parentheses: TScopedHome scoped(QString()) would declare a function rather
        // than an object.
        TScopedHome scoped{QString()};
        EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath());
    }
}

TEST(ProgramFolder, StoredWindowsPathsReadWithSlashes)
{
    const struct {
        const char *stored, *read;
    } cases[] = {
        {"C:\\Logs\\x.vhf", "C:/Logs/x.vhf"},
        {"Reports\\a", "Reports/a"},
        {"\\\\server\\share\\log.vhf", "//server/share/log.vhf"},
        {"Reports/mixed\\b.edi", "Reports/mixed/b.edi"},
        {"plain.vhf", "plain.vhf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NormalizeStoredPath(QString::fromLatin1(c.stored)), QString::fromLatin1(c.read)) << c.stored;
}
