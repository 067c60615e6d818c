// The program's version texts: the splash and About text, and the text handed to the contest
// object and the exporters. The numbers are stamped by the build (version_info.h); the reader
// of the program's version can be replaced for tests of the unreadable case.
#pragma once
#include <QString>
#include <functional>

struct TFileVersion {
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
    // Major, Minor and Release joined by ".".
    QString Text() const;
};

// Reads the running program's version; false when it cannot be read (the fields then cleared).
using TVersionReader = std::function<bool(TFileVersion &Version)>;
// The build's own numbers.
bool ReadProgramVersion(TFileVersion &Version);

// The build's release number and compile date ("mm.dd.yyyy").
QString BuildNumber();
QString CompileDate();

// "Version " Major "." Build " release " BUILD_NUMBER " on " dd.mm.yyyy "."; "Version ?? build ??"
// when the version cannot be read. Reader and date default to the build's own.
QString GetVersionText(const TVersionReader &Reader = ReadProgramVersion, const QString &CompileDateText = CompileDate(),
                       const QString &BuildNumberText = BuildNumber());
// Major and Build of the running program, -1 when they cannot be read.
int GetExeMajorVersion(const TVersionReader &Reader = ReadProgramVersion);
int GetExeBuildNumber(const TVersionReader &Reader = ReadProgramVersion);
// The exporters' text: "Test version " Major "." Build " release " BUILD_NUMBER " on " mm.dd.yyyy ".".
QString ExportVersionText(const TVersionReader &Reader = ReadProgramVersion, const QString &CompileDateText = CompileDate(),
                          const QString &BuildNumberText = BuildNumber());
