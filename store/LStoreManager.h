#pragma once
// The purchase handling: the one listener of the store plug-in and the keeper of the pending
// records (PendingPurchase.h, PurchaseBook.h). A purchase is a record made when it starts; the
// store's success (product id and transaction id) or the Java activity's own report completes
// the record whatever screen is open, through the completion its product id is dispatched to
// (dispatchPurchase, Iap_Manager), and tells the record's own screen afterwards.
//
// Granting once:
// - A transaction id once granted is kept (PurchaseBook); the store reporting it again (at its
//   next start, say) grants nothing and only finishes it.
// - A record is completed by the first report of it, on either path: the Java activity's report
//   of a product completes the oldest open record of that product, and the store's success of a
//   record the Java side has granted (or the Java report of one the store has granted) is then
//   taken as the other path's report of the same purchase and grants nothing. A newer purchase of
//   the product ends that wait.
// - While a purchase started in this run waits for the store, buyProduct starts nothing.
// - A success for a product the store's fixed table knows (coin packs, spins, ...) with no open
//   record is granted by its id; a screen's pack (offer, sale and multiplier-wheel packs) that
//   no record holds grants nothing. A success no rule matches, or a family id that is none of its
//   members, grants nothing and is left unfinished (logged).
// - Nothing is granted before the player's profile has been restored in this run (the restore
//   would overwrite it): reports wait until then. At that restore, a record granted in an earlier
//   run whose grant the restored profile lacks (GameData::purchaseTimes below the record's
//   purchaseTimesAfter: the game stopped before its save reached the server) is opened again, so
//   the store's report of it, which the store repeats until it is finished, grants it once more.
// - After every grant the profile is saved (saveUserInfo); once the upload that holds the grant
//   has reached the server the transaction is finished (StorePlugin::finishTransaction).
//
// Start: registerAtLaunch() right after the store plug-in's init, so that the successes the store
// reports again at its start reach a listener. The per-frame work (waiting reports, finishing)
// runs on the director's scheduler. Main thread only.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "bridge/StorePlugin.h"
#include "store/PendingPurchase.h"
#include "store/PurchaseBook.h"
#include "store/PurchaseRules.h"

class LStoreManager : public bridge::StoreListener {
public:
    // The one listener, created and registered with the store plug-in on the first call.
    static LStoreManager* sharedInstance();
    // The launch's registration of the listener; call it right after StorePlugin::init. What the
    // purchase handling holds in memory is read again from the preference store.
    static void registerAtLaunch();

    // Asks the store for a fixed product by id (its grant is the table's); true when started.
    bool buyProduct(std::string& productId);
    // Asks the store for the record's product; true when started. Refused (logged): an empty
    // id; a screen's pack without a price above 0 or whose id is not a pack id; while another
    // purchase of this run waits for the store.
    bool buyProduct(const PendingPurchase& purchase);
    // Asks the store to restore earlier purchases; nothing is granted for them.
    bool restore();

    // A success reported by the store (its product id, the name asked for, the transaction id).
    void onPurchaseSucceeded(const bridge::StoreProduct& product);

    // The Java activity's own reports (main thread): coins by its table's row (0..6, the product
    // iapProductIds[row]), the monthly card, the lizard bank; and its failure report.
    enum class JavaReport { Credits, MonthlyCard, LizardBank };
    void onJavaPurchase(JavaReport report, int row);
    void onJavaFailure();

    // ---- the plug-in's listener ----
    void onInitialized(bool ok) override {}
    void onSuccess(const bridge::StoreProduct& product) override { onPurchaseSucceeded(product); }
    void onFailure(const bridge::StoreProduct& product, const std::string& message) override;
    void onCanceled(const bridge::StoreProduct& product) override;
    void onRestored(const bridge::StoreProduct& product) override {}
    void onProductRequestSuccess(const std::vector<bridge::StoreProduct>& products) override {}
    void onProductRequestFailure(const std::string& message) override {}
    void onRestoreComplete(bool ok, const std::string& message) override {}

    // ---- screens ----
    // The open screen of a kind and what it hears (one per kind; a newer one replaces it).
    static void setScreen(PurchaseScreen kind, const void* screen, PurchaseScreenCalls calls);
    // Removes the screen's registration (it closes).
    static void clearScreen(PurchaseScreen kind, const void* screen);
    // Tells the record's own screen, when open.
    static void tellPurchased(const PendingPurchase& purchase);
    static void tellFailed(const PendingPurchase& purchase);

    // ---- per frame ----
    void update(float dt = 0);

    // ---- how it stands ----
    bool purchaseWaiting() const { return _inFlight != 0; }
    // The record number of the purchase started last in this run (0: none).
    long long lastStarted() const { return _lastStarted; }
    size_t reportsWaiting() const { return _waiting.size(); }
    PurchaseBook& book() { return _book; }

    // Forgets what is held in memory (a new process: the records are read again from the
    // preference store) and every screen registration; the listener stays registered.
    void reset();

private:
    LStoreManager() = default;

    struct Waiting {
        bool java = false;
        bridge::StoreProduct product;
        JavaReport report = JavaReport::Credits;
        int row = 0;
    };

    // The profile of this run has been restored (and earlier grants checked against it).
    bool ready();
    void reconcile();
    void ensureTicking();
    void handleStoreSuccess(const bridge::StoreProduct& product);
    void handleJavaPurchase(JavaReport report, int row);
    void handleFailure(const bridge::StoreProduct& product);
    // Marks the record granted, carries out its completion, saves, tells its screen.
    void grant(long long number, PendingPurchase::Path path, const std::string& transactionId,
               const PurchaseDispatch& dispatch, const std::string& reportedId, const Waiting* java);
    void finish(const std::string& transactionId);
    PendingPurchase* oldest(const std::string& productId, PendingPurchase::State state,
                            PendingPurchase::Path path = PendingPurchase::Path::None, bool awaitingEcho = false);
    void endWait(const std::string& productId);

    PurchaseBook _book;
    std::vector<Waiting> _waiting;
    bool _reconciled = false;
    long long _inFlight = 0;                  // the record of this run waiting for the store
    long long _lastStarted = 0;
    std::map<long long, unsigned long> _saves;  // record -> profileUploadsSent after its grant's save
};
