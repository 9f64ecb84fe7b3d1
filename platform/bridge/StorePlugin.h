#pragma once
// The in-app purchase plug-in of the mobile plug-in kit: initialise, one listener, purchase by
// product id, restore, the product list, and finishing a transaction. StorePlugin::getInstance()
// is the plug-in in use; on the desktop it is LocalStorePlugin, whose results the app or a test
// chooses.
//
// Like a real store, a successful purchase stays unfinished until the game calls
// finishTransaction with its transaction id (once it has granted the goods and saved them); an
// unfinished success is reported again when the plug-in is next initialised, so a success the
// game never got to, or lost before saving, is not lost. The game must therefore take a success
// it has seen before (same transaction id) as already granted.
// Main thread only; results reach the listener on the main thread.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bridge/PluginKit.h"

namespace bridge {

struct StoreProduct {
    std::string name;  // the name the game asked for
    std::string id;    // the id the store uses (it reports purchases under this one)
    std::string title;
    std::string description;
    std::string price;  // as the store shows it
    float priceValue = 0.0f;
    std::string currencyCode;
    std::string receipt;
    std::string receiptCipheredPayload;
    std::string transactionID;
};

class StoreListener {
public:
    virtual ~StoreListener() = default;
    virtual void onInitialized(bool ok) = 0;
    virtual void onSuccess(const StoreProduct& product) = 0;
    virtual void onFailure(const StoreProduct& product, const std::string& message) = 0;
    virtual void onCanceled(const StoreProduct& product) = 0;
    virtual void onRestored(const StoreProduct& product) = 0;
    virtual void onProductRequestSuccess(const std::vector<StoreProduct>& products) = 0;
    virtual void onProductRequestFailure(const std::string& message) = 0;
    virtual void onRestoreComplete(bool ok, const std::string& message) = 0;
    // Store promotions and purchase history keep empty defaults.
    virtual void onShouldAddStorePayment(const std::string& productName) {}
    virtual void onPurchaseHistory(const std::string& history) {}
};

class StorePlugin {
public:
    virtual ~StorePlugin() = default;

    static StorePlugin* getInstance();
    static void setInstance(StorePlugin* plugin);  // null goes back to the local one; not owned

    virtual void init(const char* config = nullptr) = 0;
    virtual bool isInitialized() const = 0;
    virtual void setListener(StoreListener* listener) = 0;
    virtual StoreListener* getListener() const = 0;
    virtual void removeListener() = 0;
    virtual void purchase(const std::string& productName) = 0;
    virtual void restorePurchases() = 0;
    virtual void refresh() = 0;  // asks for the product list
    // The goods of the successful purchase with this transaction id have been granted and saved:
    // the store stops reporting it. An unknown id does nothing.
    virtual void finishTransaction(const std::string& transactionId) = 0;
};

// Desktop implementation. Each purchase ends by the chosen outcome: Succeed -> onSuccess,
// Fail -> onFailure(product, message), Cancel -> onCanceled; one result per purchase call.
// The default outcome is Cancel, so nothing is bought unless the app or a test says so;
// results are delivered the next frame by default.
//
// A success gets the transaction id "local-N" (N counts up from 1 for one writable directory)
// and stays unfinished until finishTransaction. The unfinished successes and the counter are kept
// in kStateFile under the writable path, written before the success is reported, so they outlast
// the process: init reads the file anew (from the writable path of that moment) and reports every
// unfinished success again (after its onInitialized, by the delivery mode; one that finds no
// listener is reported at the next init). A purchase before any init reads the file first.
class LocalStorePlugin : public StorePlugin {
public:
    static LocalStorePlugin* getInstance();

    void init(const char* config = nullptr) override;
    bool isInitialized() const override { return _initialized; }
    void setListener(StoreListener* listener) override { _listener = listener; }
    StoreListener* getListener() const override { return _listener; }
    void removeListener() override { _listener = nullptr; }
    void purchase(const std::string& productName) override;
    void restorePurchases() override;
    void refresh() override;
    void finishTransaction(const std::string& transactionId) override;

    static constexpr const char* kStateFile = "local_store.plist";

    // ---- choices ----
    void setPurchaseOutcome(PluginOutcome outcome, const std::string& message = "");
    // The outcome for one product, over the general one.
    void setPurchaseOutcomeFor(const std::string& productName, PluginOutcome outcome, const std::string& message = "");
    // Builds the record reported for a product (default: name and id both the requested name).
    void setProductFactory(std::function<StoreProduct(const std::string& productName)> factory);
    void setInitResult(bool ok) { _initOk = ok; }
    // What a restore reports: the products restored, then onRestoreComplete(ok, message).
    void setRestoreResult(const std::vector<std::string>& restored, bool ok = true, const std::string& message = "");
    // What refresh() reports (onProductRequestSuccess with these, or a failure when ok is false).
    void setCatalogue(const std::vector<std::string>& productNames, bool ok = true, const std::string& message = "");
    void setDelivery(PluginDelivery mode) { _results.setDelivery(mode); }
    size_t deliverHeld() { return _results.deliverHeld(); }
    size_t heldCount() const { return _results.heldCount(); }

    // ---- what was asked ----
    int initCount() const { return _initCount; }
    const std::string& lastConfig() const { return _config; }
    const std::vector<std::string>& purchases() const { return _purchases; }
    int restoreCount() const { return _restoreCount; }
    int refreshCount() const { return _refreshCount; }
    // The successes not finished yet, oldest first.
    std::vector<StoreProduct> unfinishedTransactions();
    const std::vector<std::string>& finishedTransactions() const { return _finished; }

    // Forgets everything held in memory (the choices, the counts, queued results): what a new
    // process starts with. The state file stays; the next init or purchase reads it again.
    void reset();

    StoreProduct productFor(const std::string& productName) const;

private:
    LocalStorePlugin() = default;
    // Reads the state file once (the unfinished successes and the transaction counter).
    void load();
    bool save() const;
    void deliverSuccess(const StoreProduct& product);

    struct Choice {
        PluginOutcome outcome = PluginOutcome::Cancel;
        std::string message;
    };

    StoreListener* _listener = nullptr;
    bool _initialized = false;
    bool _initOk = true;
    std::string _config;
    Choice _outcome;
    std::map<std::string, Choice> _outcomeFor;
    std::function<StoreProduct(const std::string&)> _factory;
    std::vector<std::string> _restored;
    bool _restoreOk = true;
    std::string _restoreMessage;
    std::vector<std::string> _catalogue;
    bool _catalogueOk = true;
    std::string _catalogueMessage;
    PluginResults _results;
    int _initCount = 0;
    int _restoreCount = 0;
    int _refreshCount = 0;
    int _transactions = 0;
    bool _loaded = false;
    std::vector<StoreProduct> _unfinished;
    std::vector<std::string> _finished;
    std::vector<std::string> _purchases;
};

}  // namespace bridge
