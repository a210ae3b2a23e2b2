/*
 * Takes a prompt from the client's Prompt() call to its Completed signal, through the stages
 * Starting, Unlocking and Confirming kept in its record. Questions to the backend carry a request
 * id, and their answers come back through the event loop, where they count only if the id and the
 * stage still match. The single unlock question is shared by all prompts at Unlocking, while each
 * access question belongs to one prompt. Prompts are named by number and looked up again at each
 * step, since a record may be gone by the time a queued call runs.
 */
#include "PromptFlow.h"

#include "Wire.h"

#include <QtCore/QPointer>

namespace KhSecretService {

void PromptFlow::start(std::uint64_t number, const std::string &clientName)
{
    PromptRecord *record = state_.prompts.find(number);
    // Only a prompt still Waiting can start, so a second Prompt() call on the same number does
    // nothing.
    if (!record || record->stage != PromptStage::Waiting)
        return;
    record->clientName = clientName;
    record->stage = PromptStage::Starting;
    // Completed comes after the reply to Prompt(), as the clients expect.
    QMetaObject::invokeMethod(&context_, [this, number] { begin(number); }, Qt::QueuedConnection);
}

void PromptFlow::begin(std::uint64_t number)
{
    // The prompt may have been dismissed, or its client may have left, between the queueing and
    // this turn.
    PromptRecord *record = state_.prompts.find(number);
    if (!record || record->stage != PromptStage::Starting)
        return;
    switch (state_.backend.state()) {
    case StoreState::Closed:
        finish(number, true);
        return;
    case StoreState::Locked:
        // The stage is set before asking, because unlockAnswered finds the prompts to carry on
        // with by this stage.
        record->stage = PromptStage::Unlocking;
        askUnlock(record->clientName);
        return;
    case StoreState::Unlocked:
        afterUnlock(number);
        return;
    }
}

void PromptFlow::askUnlock(const std::string &clientName)
{
    // A question is already out, and its answer will serve this prompt too. The backend therefore
    // sees the name of the first client that needed the unlock.
    if (unlockRequest_ != 0)
        return;
    const std::uint64_t requestId = ++state_.lastRequestId;
    unlockRequest_ = requestId;
    // The callback may outlive the flow. The pointer turns null when context_ is destroyed with
    // it, and the check comes before anything touches the flow.
    QPointer<QObject> context(&context_);
    // The answer may come at once, inside this call: it is handled on a fresh turn.
    state_.backend.requestUnlock({requestId, clientName}, [this, context, requestId](UnlockAnswer answer) {
        if (!context)
            return;
        QMetaObject::invokeMethod(
            context, [this, requestId, answer] { unlockAnswered(requestId, answer); }, Qt::QueuedConnection);
    });
}

void PromptFlow::unlockAnswered(std::uint64_t requestId, UnlockAnswer answer)
{
    // Drops the answer to a question that was withdrawn or replaced: unlockRequest_ is then 0 or a
    // newer id.
    if (requestId != unlockRequest_)
        return;
    unlockRequest_ = 0;
    // The store may have been locked again while the answer was queued, so its present state must
    // agree with the answer.
    const bool unlocked = answer == UnlockAnswer::Unlocked && state_.backend.state() == StoreState::Unlocked;
    for (const std::uint64_t number : state_.prompts.numbersAt(PromptStage::Unlocking)) {
        if (unlocked)
            afterUnlock(number);
        else
            finish(number, true);
    }
}

// Asks about those items of the prompt that still exist and that the client has no grant for. If
// none are left, or the backend does not ask before access, the prompt completes right away.
void PromptFlow::afterUnlock(std::uint64_t number)
{
    PromptRecord *record = state_.prompts.find(number);
    if (!record)
        return;
    std::vector<std::string> asked;
    if (state_.backend.asksBeforeAccess())
        for (const auto &id : record->itemIds)
            if (!state_.grants.allowed(record->owner, id) && state_.backend.item(id))
                asked.push_back(id);
    if (asked.empty()) {
        finish(number, false);
        return;
    }
    const std::uint64_t requestId = ++state_.lastRequestId;
    // Stage and id go into the record before the question is put, so that the answer can be
    // matched to it.
    record->stage = PromptStage::Confirming;
    record->requestId = requestId;
    QPointer<QObject> context(&context_);
    state_.backend.confirmAccess({requestId, record->clientName, asked},
                                 [this, context, number, requestId](AccessAnswer answer) {
                                     if (!context)
                                         return;
                                     QMetaObject::invokeMethod(
                                         context, [this, number, requestId, answer] { accessAnswered(number, requestId, answer); },
                                         Qt::QueuedConnection);
                                 });
}

void PromptFlow::accessAnswered(std::uint64_t number, std::uint64_t requestId, AccessAnswer answer)
{
    PromptRecord *record = state_.prompts.find(number);
    // The id tells this question from any other, and the stage shows that the prompt still waits
    // for it.
    if (!record || record->stage != PromptStage::Confirming || record->requestId != requestId)
        return;
    record->requestId = 0;
    // An "allowed" that arrives after the store was locked or closed gives no grant and ends the
    // prompt as dismissed.
    const bool allowed = answer == AccessAnswer::Allowed && state_.backend.state() == StoreState::Unlocked;
    if (allowed)
        for (const auto &id : record->itemIds)
            state_.grants.allow(record->owner, id);
    finish(number, !allowed);
}

// For a creation that was not dismissed this also makes the item, so it must run just once for a
// prompt. The path "/" stands for no item. An unlock lists only the paths now open to the owner,
// in the form the caller sent them; a dismissed one gives an empty list.
QDBusVariant PromptFlow::resultOf(const PromptRecord &record, bool dismissed)
{
    if (record.action == PromptAction::Create) {
        QDBusObjectPath created(QStringLiteral("/"));
        if (!dismissed && record.create) {
            const CreateOutcome outcome = state_.createFor(record.owner, record.create->item, record.create->replace);
            if (outcome.status == Status::Done)
                created = QDBusObjectPath(qt(state_.pathOfItem(outcome.id)));
        }
        return QDBusVariant(QVariant::fromValue(created));
    }
    std::vector<std::string> unlocked;
    if (!dismissed) {
        for (const auto &path : record.objects)
            if (state_.openTo(record.owner, parsePath(path)).value_or(false))
                unlocked.push_back(path);
    }
    return QDBusVariant(QVariant::fromValue(toPathList(unlocked)));
}

void PromptFlow::finish(std::uint64_t number, bool dismissed)
{
    PromptRecord *record = state_.prompts.find(number);
    if (!record)
        return;
    // A creation that failed leaves nothing to show: it reads as dismissed.
    const QDBusVariant result = resultOf(*record, dismissed);
    // Say prompt 7 was confirmed but createFor does not report Done: the result is "/", dismissed
    // turns from false to true, and the client gets Completed with true and "/".
    if (record->action == PromptAction::Create && !dismissed)
        dismissed = qvariant_cast<QDBusObjectPath>(result.variant()).path() == QStringLiteral("/");
    // The record pointer is invalid from here on. The result was worked out before because it
    // reads the record.
    state_.prompts.remove(number);
    signals_.promptCompleted(number, dismissed, result);
    withdrawUnlockIfUnwanted();
}

// Removes the prompt without a signal. A shared unlock question is left alone here, so callers
// follow up with withdrawUnlockIfUnwanted once they have removed all they mean to.
void PromptFlow::forget(std::uint64_t number)
{
    PromptRecord *record = state_.prompts.find(number);
    if (!record)
        return;
    if (record->stage == PromptStage::Confirming && record->requestId != 0)
        state_.backend.withdrawRequest(record->requestId);
    state_.prompts.remove(number);
}

// With prompts 3 and 4 both at Unlocking, dismissing 3 leaves the question standing; dismissing 4
// as well withdraws it.
void PromptFlow::withdrawUnlockIfUnwanted()
{
    if (unlockRequest_ != 0 && state_.prompts.numbersAt(PromptStage::Unlocking).empty()) {
        const std::uint64_t requestId = unlockRequest_;
        unlockRequest_ = 0;
        state_.backend.withdrawRequest(requestId);
    }
}

void PromptFlow::dismiss(std::uint64_t number)
{
    PromptRecord *record = state_.prompts.find(number);
    if (!record)
        return;
    // Must come before forget, which erases the record this reads.
    const QDBusVariant result = resultOf(*record, true);
    forget(number);
    signals_.promptCompleted(number, true, result);
    withdrawUnlockIfUnwanted();
}

void PromptFlow::clientGone(const std::string &client)
{
    for (const std::uint64_t number : state_.prompts.numbersOf(client))
        forget(number);
    withdrawUnlockIfUnwanted();
}

void PromptFlow::storeStateChanged()
{
    const StoreState now = state_.backend.state();
    // Locking ends no prompt: those at Unlocking still wait for their answer, and those at
    // Confirming are checked against the state when theirs comes.
    if (now == StoreState::Locked)
        return;
    // Unlocked by the user's own hand, or closed: the question under way is moot.
    if (unlockRequest_ != 0) {
        state_.backend.withdrawRequest(unlockRequest_);
        unlockRequest_ = 0;
    }
    // The loop runs over a copy of the numbers, so prompts can be removed on the way. With
    // unlockRequest_ already 0, an answer still in the queue is ignored.
    for (const std::uint64_t number : state_.prompts.numbersAt(PromptStage::Unlocking)) {
        if (now == StoreState::Unlocked)
            afterUnlock(number);
        else
            finish(number, true);
    }
    if (now == StoreState::Closed)
        for (const std::uint64_t number : state_.prompts.numbersAt(PromptStage::Confirming))
            dismiss(number);
}

void PromptFlow::stopAll()
{
    // A prompt still Waiting goes without a signal, as its client never called Prompt().
    for (const std::uint64_t number : state_.prompts.numbers()) {
        const PromptRecord *record = state_.prompts.find(number);
        if (record && record->stage != PromptStage::Waiting)
            dismiss(number);
        else
            forget(number);
    }
    withdrawUnlockIfUnwanted();
}

}  // namespace KhSecretService
