// Event handlers, slots and timers of the entry window run their work through Guarded: a failed
// operation shows its message through the platform's message function and nothing escapes into
// the toolkit's event loop.
#pragma once
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include <exception>
#include <utility>

// What the operator is told of a failed statement: never the statement or the engine's own
// words (those messages name the statement after "in:"), only what happened and what to do.
inline QString DatabaseErrorText(const EDatabaseError &Error)
{
    if (Error.IsBusy())
        return QStringLiteral("The contest table is busy (another station is writing): try again.");
    if (Error.Message().contains(QLatin1String("\nin: ")))
        return QStringLiteral("The contest table could not be read or written: try again; if it goes on, check the"
                              " disk and the contest folder.");
    return Error.Message();
}

// Runs Work; true when it finished, false when it failed (its message was shown).
template <class TWork>
bool Guarded(TWork &&Work) noexcept
{
    try {
        std::forward<TWork>(Work)();
        return true;
    } catch (const EDatabaseError &error) {
        MessageDlg(DatabaseErrorText(error), mtError, mbOK);
    } catch (const EConvertError &error) {
        MessageDlg(error.Message(), mtError, mbOK);
    } catch (const std::exception &error) {
        MessageDlg(QString::fromLocal8Bit(error.what()), mtError, mbOK);
    } catch (...) {
        MessageDlg(QStringLiteral("Unknown error!!"), mtError, mbOK);
    }
    return false;
}

// Runs Work and swallows any failure: for duties that retry on their own (a periodic refresh
// while another station holds the table's lock).
template <class TWork>
bool Quietly(TWork &&Work) noexcept
{
    try {
        std::forward<TWork>(Work)();
        return true;
    } catch (...) {
        return false;
    }
}
