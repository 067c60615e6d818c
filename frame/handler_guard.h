// Event handlers, slots and timers run their work through Guarded (or Unasked where the operator
// did not ask for it): a failed operation shows its message through the platform's message
// function (or notice) and nothing escapes into the toolkit's event loop.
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

// Runs Work; false when it failed, after Tell was given the failure's message.
template <class TWork, class TTell>
bool GuardedTelling(TWork &&Work, TTell &&Tell) noexcept
{
    try {
        try {
            std::forward<TWork>(Work)();
            return true;
        } catch (const EDatabaseError &error) {
            Tell(DatabaseErrorText(error));
        } catch (const EConvertError &error) {
            Tell(error.Message());
        } catch (const std::exception &error) {
            Tell(QString::fromLocal8Bit(error.what()));
        } catch (...) {
            Tell(QStringLiteral("Unknown error!!"));
        }
    } catch (...) {
        // Telling failed too: nothing escapes all the same.
    }
    return false;
}

// Runs Work; true when it finished, false when it failed (its message was shown).
template <class TWork>
bool Guarded(TWork &&Work) noexcept
{
    return GuardedTelling(std::forward<TWork>(Work), [](const QString &Text) { MessageDlg(Text, mtError, mbOK); });
}

// Runs Work for something the operator did not ask for just now (a timer, a port, a socket,
// another station): a failure is told as a notice, which never takes the keys from typing.
template <class TWork>
bool Unasked(TWork &&Work) noexcept
{
    return GuardedTelling(std::forward<TWork>(Work), [](const QString &Text) { ShowNotice(Text, mtError); });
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
