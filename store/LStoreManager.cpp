/*
 * Turns purchase reports into grants by walking records in _book from open to granted to saved.
 * buyProduct adds and saves a record, then asks the store. Reports from the store or the Java
 * activity pass ready(), waiting in _waiting while the profile is not restored, and then a handler
 * decides whether they repeat an earlier grant or complete an open record through grant().
 * update() runs per frame, replays the waiting reports and finishes transactions once the upload
 * counter in _saves shows that the profile has gone out. The screen table is static and separate
 * from the records, so a purchase completes with no screen open.
 */
#include "store/LStoreManager.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "store/Iap_Manager.h"

namespace {

struct ScreenEntry {
    const void* screen = nullptr;
    PurchaseScreenCalls calls;
};

// Built on first use, so a screen may register before the manager exists. The slot index is the
// PurchaseScreen value; slot 0 is never filled, because setScreen refuses it.
std::array<ScreenEntry, kPurchaseScreenCount>& screens() {
    static std::array<ScreenEntry, kPurchaseScreenCount> s;
    return s;
}

// Returns nullptr for value 0, for a value out of range and for a kind with no screen registered,
// so callers need a single check.
ScreenEntry* screenOf(PurchaseScreen kind) {
    const int i = static_cast<int>(kind);
    if (i <= 0 || i >= kPurchaseScreenCount) return nullptr;
    ScreenEntry& e = screens()[i];
    return e.screen ? &e : nullptr;
}

// Compares ids without regard to case, since the store may spell an id differently from the
// record. The cast to unsigned char is required: std::tolower is undefined for negative char
// values.
bool sameProduct(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The id the game asked for (the store may report its own spelling of it as the product id).
std::string askedFor(const bridge::StoreProduct& product) { return product.name.empty() ? product.id : product.name; }

// Exact, case-sensitive search that gives the row in iapProductIds, or -1 when the id is not in
// the table. Unlike sameProduct, an id in another case is not found here.
int fixedProduct(const std::string& id) {
    for (int i = 0; i < kIapProductCount; ++i)
        if (id == iapProductIds[i]) return i;
    return -1;
}

// Routes whose dispatch may match the family while naming no member of it. handleStoreSuccess
// refuses those with a negative product, which also keeps grant() from indexing productGrants with
// -1.
bool isFamily(PurchaseRoute route) {
    return route == PurchaseRoute::TierBoost || route == PurchaseRoute::Tickets || route == PurchaseRoute::ScratchBoost ||
           route == PurchaseRoute::ScratchCards;
}

// The completion of each exact id (the first dispatch rule), by its entry of iapProductIds.
using Completion = void (*)();
// The case numbers are rows of iapProductIds, so reordering that table means changing this switch
// too. Rows 8 to 22 have no entry and give nullptr, which grant() checks before it calls.
Completion exactCompletion(int product) {
    switch (product) {
        case 0: return &Iap_Manager::purchaseMonthlyCard;
        case 1: return &Iap_Manager::purchase6250k;
        case 2: return &Iap_Manager::purchase2500k;
        case 3: return &Iap_Manager::purchase750k;
        case 4: return &Iap_Manager::purchase300k;
        case 5: return &Iap_Manager::purchase140k;
        case 6: return &Iap_Manager::purchase50k;
        case 7: return &Iap_Manager::purchaseLizard;
        case 23: return &Iap_Manager::purchasePromoCoinPack5;
        case 24: return &Iap_Manager::purchasePromoCoinPack4;
        case 25: return &Iap_Manager::purchasePromoCoinPack3;
        case 26: return &Iap_Manager::purchasePromoCoinPack2;
        case 27: return &Iap_Manager::purchasePromoCoinPack1;
        case 28: return &Iap_Manager::purchaseDealWeek;
        case 29: return &Iap_Manager::purchasePromoScratch1;
        case 30: return &Iap_Manager::purchasePromoScratch2;
        case 31: return &Iap_Manager::purchasePromoScratch3;
        case 32: return &Iap_Manager::purchasePromoSpin1;
        case 33: return &Iap_Manager::purchasePromoSpin2;
        case 34: return &Iap_Manager::purchasePromoSpin3;
        case 35: return &Iap_Manager::purchasePromoTicket1;
        case 36: return &Iap_Manager::purchasePromoTicket2;
        case 37: return &Iap_Manager::purchasePromoTicket3;
        default: return nullptr;
    }
}

}  // namespace

// The instance is never deleted, so the scheduler's callback may hold a plain this. The listener
// is compared on each call, not just at creation, so registration is restored if the plug-in holds
// another listener.
LStoreManager* LStoreManager::sharedInstance() {
    static LStoreManager* instance = new LStoreManager();
    bridge::StorePlugin* plugin = bridge::StorePlugin::getInstance();
    if (plugin->getListener() != instance) plugin->setListener(instance);
    return instance;
}

// Drops the in-memory state without writing the book; the next _book.load() reads the stored
// records again. Clearing _reconciled makes the first ready() that sees a restored profile check
// old grants, and clearing _inFlight lets a new purchase start even if a record from an earlier
// run is still open.
void LStoreManager::registerAtLaunch() {
    LStoreManager* manager = sharedInstance();
    manager->_book.forget();
    manager->_waiting.clear();
    manager->_reconciled = false;
    manager->_inFlight = manager->_lastStarted = 0;
    manager->_saves.clear();
    manager->ensureTicking();
}

// ---- starting ------------------------------------------------------------------------------------

bool LStoreManager::buyProduct(std::string& productId) {
    if (fixedProduct(productId) < 0) {
        engine::log("LStoreManager: \"%s\" is not one of the store's fixed products; a pack needs its grant: "
                    "nothing started",
                    productId.c_str());
        return false;
    }
    // Only the id is filled in. The price and credit checks of the other overload apply to packs
    // alone, so the default values pass for a fixed product.
    PendingPurchase purchase;
    purchase.productId = productId;
    return buyProduct(purchase);
}

bool LStoreManager::buyProduct(const PendingPurchase& purchase) {
    _book.load();
    const std::string& id = purchase.productId;
    if (id.empty()) {
        engine::log("LStoreManager: a purchase without a product id: nothing started");
        return false;
    }
    // A fixed product gets its grant from the table, but a pack's grant exists only in this
    // record. It is checked before the store is asked, because after payment there would be
    // nothing else to grant from.
    if (fixedProduct(id) < 0) {
        const PurchaseRoute route = dispatchPurchase(id).route;
        if (route != PurchaseRoute::OfferPack && route != PurchaseRoute::WheelPack) {
            engine::log("LStoreManager: \"%s\" is no product of the store: nothing started", id.c_str());
            return false;
        }
        // The negated comparisons also reject NaN, for which every ordered comparison is false;
        // isfinite then rejects infinity. Credits, VIP points and card counts may be 0, but the
        // price must be above 0.
        if (!(purchase.price > 0) || !std::isfinite(purchase.price) || !(purchase.credits >= 0) ||
            !std::isfinite(purchase.credits) || !(purchase.vipPoints >= 0) || !std::isfinite(purchase.vipPoints) ||
            purchase.scratchCards < 0 || purchase.freeScratchCards < 0) {
            engine::log("LStoreManager: the pack \"%s\" has no valid grant (price %g, credits %g): nothing started",
                        id.c_str(), purchase.price, purchase.credits);
            return false;
        }
    }
    // The wait holds only while its record is still in the book. A number whose record has been
    // removed is cleared here, so it can't block purchases for the rest of the run.
    if (_inFlight != 0) {
        if (_book.find(_inFlight) != nullptr) {
            engine::log("LStoreManager: a purchase is waiting for the store; \"%s\" is not started", id.c_str());
            return false;
        }
        _inFlight = 0;
    }
    // The record is stored and marked in flight before the store is called. A success that arrives
    // at once, or in a later run, then finds an open record to complete.
    const long long number = _book.add(purchase).number;
    _inFlight = _lastStarted = number;
    _book.save();
    ensureTicking();
    bridge::StorePlugin::getInstance()->purchase(id);
    return true;
}

bool LStoreManager::restore() {
    bridge::StorePlugin::getInstance()->restorePurchases();
    return true;
}

// ---- reports ---------------------------------------------------------------------------------------

void LStoreManager::onPurchaseSucceeded(const bridge::StoreProduct& product) {
    _book.load();
    if (!ready()) {
        engine::log("LStoreManager: the success of \"%s\" (%s) waits for the player's profile", product.id.c_str(),
                    product.transactionID.c_str());
        // The report is queued whole and handled by update() once ready() holds. Granting now
        // would change a profile that the restore is about to overwrite.
        _waiting.push_back(Waiting{false, product});
        ensureTicking();
        return;
    }
    handleStoreSuccess(product);
}

void LStoreManager::onJavaPurchase(JavaReport report, int row) {
    _book.load();
    // The row is checked before queuing, so handleJavaPurchase can use it as an index into
    // iapProductIds without another check.
    if (report == JavaReport::Credits && javaCreditPackAt(row) == nullptr) {
        engine::log("LStoreManager: no Java coin pack %d: nothing granted", row);
        return;
    }
    if (!ready()) {
        _waiting.push_back(Waiting{true, {}, report, row});
        ensureTicking();
        return;
    }
    handleJavaPurchase(report, row);
}

// This report names no product, so no record is removed and _inFlight stays as it is. The lobby
// hears of it through a blank record that carries only the screen kind.
void LStoreManager::onJavaFailure() {
    PendingPurchase lobby;
    lobby.screen = PurchaseScreen::Lobby;
    tellFailed(lobby);
}

void LStoreManager::onFailure(const bridge::StoreProduct& product, const std::string&) { handleFailure(product); }

void LStoreManager::onCanceled(const bridge::StoreProduct& product) { handleFailure(product); }

// Not a plain query: the first call that finds the profile restored also runs reconcile(), before
// any report is handled. While the profile is missing, _saves is emptied, because the comparison
// with the next restored profile decides instead whether those grants were kept.
bool LStoreManager::ready() {
    if (!profileRestored || _cData == nullptr) {
        // A new session: its restore checks the grants again.
        _reconciled = false;
        _saves.clear();
        return false;
    }
    if (!_reconciled) {
        _reconciled = true;
        reconcile();
    }
    return true;
}

// Compares each granted but unsaved record with the restored purchase count. For example, a grant
// made at purchaseTimes 4 stores purchaseTimesAfter 5: a restored profile with 5 contains it and
// the record becomes saved, while one with 4 lacks it and the record is opened again.
void LStoreManager::reconcile() {
    _book.load();
    std::vector<std::string> finished;
    bool changed = false;
    for (PendingPurchase& r : _book.records()) {
        if (r.state != PendingPurchase::State::Granted || r.saved) continue;
        changed = true;
        if (_cData->purchaseTimes >= r.purchaseTimesAfter) {
            r.saved = true;
            if (!r.transactionId.empty()) finished.push_back(r.transactionId);
            continue;
        }
        engine::log("LStoreManager: the grant of \"%s\" (%s) did not reach the server; it is granted again when "
                    "reported",
                    r.productId.c_str(), r.transactionId.c_str());
        // The transaction must leave the granted list as well. Otherwise the store's repeated
        // report would stop at the first check of handleStoreSuccess and the goods would not be
        // granted again.
        if (!r.transactionId.empty()) _book.forgetGranted(r.transactionId);
        r.state = PendingPurchase::State::Open;
        r.path = PendingPurchase::Path::None;
        r.transactionId.clear();
        r.echoClosed = false;
    }
    // The book is written before the transactions are finished. Once finished, the store no longer
    // repeats them, so the saved mark has to be stored first.
    if (changed) _book.save();
    for (const std::string& t : finished) finish(t);
}

// The order of the checks matters: a known transaction first, then the echo of a Java grant, then
// the dispatch rules and only then an open record. Looking for an open record earlier could use up
// a second purchase of the same product for a report that belongs to the first.
void LStoreManager::handleStoreSuccess(const bridge::StoreProduct& product) {
    const std::string& transaction = product.transactionID;
    const std::string asked = askedFor(product);
    if (_book.granted(transaction)) {
        engine::log("LStoreManager: \"%s\" (%s) was granted before; nothing more", product.id.c_str(), transaction.c_str());
        // A repeated report finishes the transaction only when its record is saved. If the upload
        // is still pending, the store keeps the transaction and update() finishes it later.
        for (const PendingPurchase& r : _book.records())
            if (r.transactionId == transaction && r.saved) finish(transaction);
        return;
    }
    // The Java side has already given the goods for this purchase. Setting echoClosed uses up the
    // match, so a further success of the same product goes on to the normal path.
    if (PendingPurchase* r = oldest(asked, PendingPurchase::State::Granted, PendingPurchase::Path::Java, true)) {
        engine::log("LStoreManager: \"%s\" (%s) was granted on the Java activity's report; nothing more",
                    product.id.c_str(), transaction.c_str());
        endWait(asked);
        r->echoClosed = true;
        // The Java grant had no transaction id, so the record takes the store's id here. If the
        // upload has not landed yet, update() finds the id on the record and finishes it then.
        r->transactionId = transaction;
        _book.addGranted(transaction);
        const bool saved = r->saved;
        _book.save();
        // A record already saved has left _saves, so update() will not come back to it and the
        // transaction has to be finished here.
        if (saved) finish(transaction);
        return;
    }

    // The dispatch uses the id the store reports, while records are looked up by the id that was
    // asked for, as that is what buyProduct stored.
    const PurchaseDispatch dispatch = dispatchPurchase(product.id);
    if (dispatch.route == PurchaseRoute::NoRule || (isFamily(dispatch.route) && dispatch.product < 0)) {
        engine::log("LStoreManager: the success of \"%s\" (%s) matches no product: nothing granted, left unfinished",
                    product.id.c_str(), transaction.c_str());
        // Releases the wait so that another purchase can start, but keeps the record open and the
        // transaction unfinished. The screen gets a copy, because its callback may change the
        // book.
        if (PendingPurchase* r = _book.find(_inFlight); r && sameProduct(r->productId, asked)) {
            _inFlight = 0;
            const PendingPurchase copy = *r;
            tellFailed(copy);
        }
        return;
    }
    PendingPurchase* r = oldest(asked, PendingPurchase::State::Open);
    // A table product needs no record to know its grant, so one is made from the table's own
    // spelling of the id. It has no screen set by a caller.
    if (r == nullptr && dispatch.product >= 0) {
        engine::log("LStoreManager: no purchase of \"%s\" was started here; it is granted by its id", product.id.c_str());
        PendingPurchase fresh;
        fresh.productId = iapProductIds[dispatch.product];
        r = &_book.add(fresh);
    }
    if (r == nullptr) {
        engine::log("LStoreManager: the pack \"%s\" (%s) was not started by any screen: nothing granted, left unfinished",
                    product.id.c_str(), transaction.c_str());
        return;
    }
    grant(r->number, PendingPurchase::Path::Store, transaction, dispatch, product.id, nullptr);
}

void LStoreManager::handleJavaPurchase(JavaReport report, int row) {
    // For coins the row is the product itself: row 3 gives product 3. The monthly card is product
    // 0 and the lizard bank product 7, the same rows exactCompletion uses.
    const int product = report == JavaReport::Credits ? row : report == JavaReport::MonthlyCard ? 0 : 7;
    const std::string id = iapProductIds[product];
    // Mirror of the echo check in handleStoreSuccess: the store's success came first and gave the
    // goods, so this report only closes the echo.
    if (PendingPurchase* r = oldest(id, PendingPurchase::State::Granted, PendingPurchase::Path::Store, true)) {
        engine::log("LStoreManager: the Java report of \"%s\" was granted on the store's success; nothing more", id.c_str());
        r->echoClosed = true;
        _book.save();
        return;
    }
    // Unlike a store success, a Java report without an open record creates none; it carries no
    // transaction id by which a repeat could be recognised.
    PendingPurchase* r = oldest(id, PendingPurchase::State::Open);
    if (r == nullptr) {
        engine::log("LStoreManager: the Java report of \"%s\" finds no purchase of it: nothing granted", id.c_str());
        return;
    }
    const Waiting java{true, {}, report, row};
    grant(r->number, PendingPurchase::Path::Java, "", PurchaseDispatch{PurchaseRoute::Product, product}, id, &java);
}

void LStoreManager::handleFailure(const bridge::StoreProduct& product) {
    _book.load();
    const std::string asked = askedFor(product);
    PendingPurchase* r = _book.find(_inFlight);
    // Prefers the purchase in flight when the product matches, and otherwise takes the oldest open
    // record of that product, such as one left from an earlier run.
    if (r == nullptr || !sameProduct(r->productId, asked)) r = oldest(asked, PendingPurchase::State::Open);
    if (r == nullptr) {
        engine::log("LStoreManager: \"%s\" failed, but no purchase of it is open", product.id.c_str());
        return;
    }
    // Copied before the removal, which ends the life of the record that r points to;
    // purchaseFailed still needs its contents.
    const PendingPurchase copy = *r;
    if (_inFlight == copy.number) _inFlight = 0;
    _book.remove(copy.number);
    _book.save();
    Iap_Manager::purchaseFailed(copy);
}

// Takes the record by number and looks it up itself, so callers need not keep a pointer valid. The
// order is fixed: mark and store the record, give the goods, note the awaited upload, then tell
// the screen.
void LStoreManager::grant(long long number, PendingPurchase::Path path, const std::string& transactionId,
                          const PurchaseDispatch& dispatch, const std::string& reportedId, const Waiting* java) {
    PendingPurchase* r = _book.find(number);
    if (r == nullptr) return;
    // The record says "granted" before the goods are given: should the game stop before the
    // profile holding them reaches the server, the next restore tells (purchaseTimesAfter).
    const int times = _cData->purchaseTimes;
    r->state = PendingPurchase::State::Granted;
    r->path = path;
    r->transactionId = transactionId;
    r->echoClosed = false;
    r->saved = false;
    // The count the profile should reach through this purchase, read before the completion runs.
    // At the largest int it stays put, as adding 1 would overflow.
    r->purchaseTimesAfter = times < std::numeric_limits<int>::max() ? times + 1 : times;
    // The tier reached is worked out once and stored with the record, so a grant repeated after
    // reconcile() uses the same tier instead of boosting from a newer one.
    if (!java && dispatch.route == PurchaseRoute::TierBoost && r->tierAfter <= 0)
        r->tierAfter = Iap_Manager::tierAfterBoost(productGrants[dispatch.product].count);
    _book.addGranted(transactionId);
    if (_inFlight == number) _inFlight = 0;
    _book.save();
    // The completions and the screen work on a copy, since code they call may change the book and
    // leave r dangling.
    const PendingPurchase purchase = *r;

    // Read before the completion, whose profile save raises the counter. With 10 uploads sent
    // before, _saves holds 11, and update() waits until the counter reaches 11 and no upload is
    // busy or unsent.
    const unsigned long savesBefore = profileUploadsSent;
    if (java) {
        switch (java->report) {
            case JavaReport::Credits: Iap_Manager::grantJavaCredits(java->row); break;
            case JavaReport::MonthlyCard: Iap_Manager::grantJavaMonthlyCard(); break;
            case JavaReport::LizardBank: Iap_Manager::grantJavaLizard(); break;
        }
    } else {
        const char* id = reportedId.c_str();
        switch (dispatch.route) {
            case PurchaseRoute::Product:
                if (Completion c = exactCompletion(dispatch.product)) c();
                break;
            case PurchaseRoute::WheelSpins: Iap_Manager::purchaseSpins(id); break;
            case PurchaseRoute::TierBoost: Iap_Manager::purchaseBoosts(id, purchase.tierAfter); break;
            case PurchaseRoute::Tickets: Iap_Manager::purchaseTickets(id); break;
            case PurchaseRoute::ScratchBoost: Iap_Manager::purchaseScratchBoosts(id); break;
            case PurchaseRoute::ScratchCards: Iap_Manager::purchaseScratchers(id); break;
            case PurchaseRoute::OfferPack: Iap_Manager::purchaseOfferSaledItems(purchase); break;
            case PurchaseRoute::WheelPack: Iap_Manager::purchaseWheelItems(purchase); break;
            case PurchaseRoute::WheelRespin: Iap_Manager::purchaseWheelRespin(); break;
            case PurchaseRoute::NoRule: break;
        }
    }
    _saves[number] = savesBefore + 1;
    engine::log("LStoreManager: \"%s\" granted (%s)", purchase.productId.c_str(),
                transactionId.empty() ? "Java report" : transactionId.c_str());
    tellPurchased(purchase);
    ensureTicking();
}

// A record granted on the Java report alone has an empty transaction id, and then there is nothing
// to finish.
void LStoreManager::finish(const std::string& transactionId) {
    if (!transactionId.empty()) bridge::StorePlugin::getInstance()->finishTransaction(transactionId);
}

// Returns the first match in the book's order. The path counts only with awaitingEcho, which also
// skips records whose second report has come. The pointer leads into the book, so use it before
// records are added or removed.
PendingPurchase* LStoreManager::oldest(const std::string& productId, PendingPurchase::State state,
                                       PendingPurchase::Path path, bool awaitingEcho) {
    for (PendingPurchase& r : _book.records()) {
        if (r.state != state || !sameProduct(r.productId, productId)) continue;
        if (awaitingEcho && (r.path != path || r.echoClosed)) continue;
        return &r;
    }
    return nullptr;
}

// Ends the wait only if it belongs to this product, or if its record is gone; a different purchase
// in flight keeps waiting.
void LStoreManager::endWait(const std::string& productId) {
    const PendingPurchase* r = _book.find(_inFlight);
    if (r == nullptr || sameProduct(r->productId, productId)) _inFlight = 0;
}

// ---- per frame -------------------------------------------------------------------------------------

void LStoreManager::ensureTicking() {
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // this is the scheduler's key, and the check keeps repeated calls from scheduling a second
    // update.
    if (!scheduler->isUpdateScheduled(this)) scheduler->scheduleUpdate([this](float dt) { update(dt); }, this, 0, false);
}

void LStoreManager::update(float) {
    _book.load();
    if (!ready()) return;
    if (!_waiting.empty()) {
        std::vector<Waiting> waiting;
        // Swapped out first, so a report queued while these are handled goes into the fresh list
        // and does not disturb the loop.
        waiting.swap(_waiting);
        for (const Waiting& w : waiting) {
            if (w.java) handleJavaPurchase(w.report, w.row);
            else handleStoreSuccess(w.product);
        }
    }
    if (_saves.empty()) return;
    const ProfileUploadStatus status = profileUploadStatus();
    // Entries stay in _saves and are looked at again next frame, until the upload has ended and
    // nothing newer is left to send.
    if (status.busy || status.unsent) return;
    std::vector<std::string> finished;
    bool changed = false;
    for (auto it = _saves.begin(); it != _saves.end();) {
        if (profileUploadsSent < it->second) {
            ++it;
            continue;
        }
        // The record may have been removed or reopened since its grant; then nothing is marked,
        // but the entry is still dropped.
        if (PendingPurchase* r = _book.find(it->first); r && r->state == PendingPurchase::State::Granted) {
            r->saved = true;
            changed = true;
            if (!r->transactionId.empty()) finished.push_back(r->transactionId);
        }
        it = _saves.erase(it);
    }
    // Saved before the store forgets the transactions: a stop in between only repeats a report
    // that is then known as granted.
    if (changed) _book.save();
    for (const std::string& t : finished) finish(t);
}

// ---- screens -------------------------------------------------------------------------------------

void LStoreManager::setScreen(PurchaseScreen kind, const void* screen, PurchaseScreenCalls calls) {
    const int i = static_cast<int>(kind);
    if (i <= 0 || i >= kPurchaseScreenCount || screen == nullptr) return;
    screens()[i] = ScreenEntry{screen, std::move(calls)};
}

void LStoreManager::clearScreen(PurchaseScreen kind, const void* screen) {
    const int i = static_cast<int>(kind);
    if (i <= 0 || i >= kPurchaseScreenCount) return;
    // Clears the slot only if this screen still owns it. When a new screen of the same kind
    // registers before the old one closes, the old one's late call leaves the new registration
    // alone.
    if (screens()[i].screen == screen) screens()[i] = ScreenEntry{};
}

void LStoreManager::tellPurchased(const PendingPurchase& purchase) {
    if (ScreenEntry* e = screenOf(purchase.screen); e && e->calls.purchased) {
        // The callable is copied because the screen may clear or replace its registration while it
        // runs, which would destroy the one being called.
        const auto call = e->calls.purchased;
        call(purchase);
    }
}

void LStoreManager::tellFailed(const PendingPurchase& purchase) {
    if (ScreenEntry* e = screenOf(purchase.screen); e && e->calls.failed) {
        // Copied for the same reason as in tellPurchased: a failure callback may close its screen.
        const auto call = e->calls.failed;
        call(purchase);
    }
}

// registerAtLaunch alone keeps the screen registrations; here they are dropped too, so no callback
// reaches a screen from before the reset.
void LStoreManager::reset() {
    registerAtLaunch();
    screens().fill(ScreenEntry{});
}
