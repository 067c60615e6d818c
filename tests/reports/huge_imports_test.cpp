// Huge import files: what a file makes the program hold stays within a few times the file's
// size, and a file of more contacts than a contest log holds is refused with its size named.
#include "export_fixture.h"
#include "reports/adif.h"
#include "reports/cabrillo.h"
#include "test_support.h"
#include <functional>

namespace {

constexpr qsizetype HugeFileBytes = 30 * 1024 * 1024;
// Generous: the text is held once as bytes and once decoded (three times its size), and the
// contacts at most MaxImportContacts. AddressSanitizer keeps up to 256 MB of freed memory
// besides.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 SanitizerQuarantine = 256 * 1024 * 1024;
#else
constexpr qint64 SanitizerQuarantine = 0;
#endif
constexpr qint64 PeakBound = 6 * HugeFileBytes + SanitizerQuarantine;

class HugeImports : public ExportFixture {
protected:
    // Head, then Line with "######" numbered up to HugeFileBytes, then Tail.
    QString HugeFile(const QString &name, const QByteArray &head, const QByteArray &line, const QByteArray &tail = {})
    {
        QByteArray bytes = head;
        bytes.reserve(HugeFileBytes + line.size() + tail.size());
        for (int n = 0; bytes.size() < HugeFileBytes; ++n)
            bytes += QByteArray(line).replace("######", QByteArray::number(n).rightJustified(6, '0'));
        bytes += tail;
        return WriteFile(name, bytes);
    }
};

}

TEST_F(HugeImports, CabrilloOfMoreContactsThanALogHoldsIsRefused)
{
    MakeKVPContest();
    const QString path = HugeFile(QStringLiteral("huge.cbr"), "START-OF-LOG: 2.0\r\nCALLSIGN: S59ABC\r\n",
                                  "QSO:  3500 PH  2024-03-02 0800 S59ABC 59  88     S5######        59  01\r\n");
    const QStringList before = Dump();
    TScopedMessageCapture capture;
    const qint64 growth = PeakMemoryGrowth([&] {
        EXPECT_EQ(ImportKVPCabrillo(path, *Log, QStringLiteral("3,5 MHz")), TImportResult::Failed);
    });
    EXPECT_EQ(capture.Texts(), QStringList{QStringLiteral("huge.cbr: the file (30.0 MB) holds more than 100000 contacts, "
                                                          "more than a contest log holds; it is not imported.")});
    EXPECT_GE(growth, 0);
    EXPECT_LT(growth, PeakBound) << growth;
    EXPECT_EQ(Dump(), before);
}

TEST_F(HugeImports, ADIFOfMoreContactsThanALogHoldsIsRefused)
{
    MakeLog(ckReg1Test);
    const QString path = HugeFile(QStringLiteral("huge.adi"), "<EOH>\r\n",
                                  "<CALL:8>S5######<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<MODE:3>SSB<eor>\r\n");
    const QStringList before = Dump();
    TScopedMessageCapture capture;
    const qint64 growth = PeakMemoryGrowth([&] {
        EXPECT_EQ(ImportADIF(path, *Log, {QStringLiteral("144 MHz")}), TImportResult::Failed);
    });
    EXPECT_EQ(capture.Texts(), QStringList{QStringLiteral("huge.adi: the file (30.0 MB) holds more than 100000 contacts, "
                                                          "more than a contest log holds; it is not imported.")});
    EXPECT_GE(growth, 0);
    EXPECT_LT(growth, PeakBound) << growth;
    EXPECT_EQ(Dump(), before);
}

// Records on bands the contest does not hold are only counted, however many a file has (here
// short ones, over 600,000 of them).
TEST_F(HugeImports, ADIFOfManyRecordsOnOtherBandsStaysWithinBounds)
{
    MakeLog(ckReg1Test);
    const QString path =
        HugeFile(QStringLiteral("hf.adi"),
                 "<EOH>\r\n<CALL:4>S51A<QSO_DATE:8>20240504<TIME_ON:4>1500<BAND:2>2m<MODE:3>SSB<eor>\r\n",
                 "<CALL:8>K1######<BAND:3>20m<RST_SENT:3>-10<eor>\r\n");
    const QStringList before = Dump();
    TScopedMessageCapture capture;
    capture.QueueAnswer(mrNo);
    const qint64 growth = PeakMemoryGrowth([&] {
        EXPECT_EQ(ImportADIF(path, *Log, {QStringLiteral("144 MHz")}), TImportResult::Cancelled);
    });
    ASSERT_EQ(capture.Texts().size(), 1);
    EXPECT_TRUE(capture.Texts()[0].endsWith(QStringLiteral(" on 20M.\nImport the other 1 contact?")))
        << capture.Texts()[0].toStdString();
    EXPECT_GE(growth, 0);
    EXPECT_LT(growth, PeakBound) << growth;
    EXPECT_EQ(Dump(), before);
}
