/*
 * Builds the version texts from the numbers that version_info.h stamps into the build.
 * ReadProgramVersion copies those numbers and always succeeds. The text functions take any reader,
 * so a test can drive the case where the version cannot be read. Each of them goes through Read,
 * which zeroes the version when the reader fails.
 */
#include "shell/version.h"
#include "shell/version_info.h"

QString TFileVersion::Text() const
{
    return QStringLiteral("%1.%2.%3").arg(Major).arg(Minor).arg(Release);
}

bool ReadProgramVersion(TFileVersion &Version)
{
    Version.Major = TROPOLOG_VERSION_MAJOR;
    Version.Minor = TROPOLOG_VERSION_MINOR;
    Version.Release = TROPOLOG_VERSION_RELEASE;
    Version.Build = TROPOLOG_VERSION_BUILD;
    return true;
}

QString BuildNumber()
{
    return QStringLiteral(TROPOLOG_BUILD_NUMBER);
}

QString CompileDate()
{
    return QStringLiteral(TROPOLOG_COMPILE_DATE);
}

namespace {

// An empty std::function counts as a failing reader. So a caller gets either the reader's numbers
// with true, or a zeroed version with false.
bool Read(const TVersionReader &Reader, TFileVersion &Version)
{
    if (Reader && Reader(Version))
        return true;
    Version = TFileVersion();
    return false;
}

}

// The date is reordered by fixed character positions, so "AB.CD.EFGH" becomes "CD.AB.EFGH"
// whatever the characters are. When the reader fails, the fixed fallback text is returned and the
// date is dropped.
QString GetVersionText(const TVersionReader &Reader, const QString &CompileDateText, const QString &BuildNumberText)
{
    // "mm.dd.yyyy" shown as "dd.mm.yyyy".
    const QString date = CompileDateText.mid(3, 3) + CompileDateText.mid(0, 3) + CompileDateText.mid(6, 4);
    TFileVersion version;
    if (!Read(Reader, version))
        return QStringLiteral("Version ?? build ??");
    return QStringLiteral("Version %1.%2 release %3 on %4.").arg(version.Major).arg(version.Build).arg(BuildNumberText, date);
}

int GetExeMajorVersion(const TVersionReader &Reader)
{
    TFileVersion version;
    return Read(Reader, version) ? version.Major : -1;
}

int GetExeBuildNumber(const TVersionReader &Reader)
{
    TFileVersion version;
    return Read(Reader, version) ? version.Build : -1;
}

QString ExportVersionText(const TVersionReader &Reader, const QString &CompileDateText, const QString &BuildNumberText)
{
    // Each number calls the reader on its own and falls back to -1. A failing reader therefore
    // gives "Test version -1.-1 release …". The date is passed through in its stamped mm.dd order.
    return QStringLiteral("Test version %1.%2 release %3 on %4.")
        .arg(GetExeMajorVersion(Reader))
        .arg(GetExeBuildNumber(Reader))
        .arg(BuildNumberText, CompileDateText);
}
