/*
 * Plays a store whose successful purchases survive a restart. A success gets a transaction ID,
 * joins the unfinished list, is written to the state file and only then reported; it stays listed
 * until finishTransaction() removes it. init() reads the file again and, when the start is set to
 * succeed, reports what is still unfinished. Other methods that need the list call load() first.
 * Results go through PluginResults and reach the listener present at delivery.
 */
#include "bridge/StorePlugin.h"

#include <algorithm>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Value.h"

namespace bridge {

namespace {
StorePlugin* g_installed = nullptr;

// Built anew on each call, so it follows the current writable directory.
std::string statePath() { return engine::FileUtils::getInstance()->getWritablePath() + LocalStorePlugin::kStateFile; }

// Writes the same four keys that productFromValue() reads; a new field must be added to both to
// survive a restart.
engine::Value productValue(const StoreProduct& p) {
    engine::ValueMap m;
    m["name"] = p.name;
    m["id"] = p.id;
    m["title"] = p.title;
    m["transactionID"] = p.transactionID;
    return engine::Value(std::move(m));
}

StoreProduct productFromValue(const engine::ValueMap& m) {
    // A missing key gives empty text, so an incomplete entry still yields a product.
    auto text = [&m](const char* key) {
        auto it = m.find(key);
        return it == m.end() ? std::string() : it->second.asString();
    };
    StoreProduct p;
    p.name = text("name");
    p.id = text("id");
    p.title = text("title");
    p.transactionID = text("transactionID");
    return p;
}
}  // namespace

StorePlugin* StorePlugin::getInstance() { return g_installed ? g_installed : LocalStorePlugin::getInstance(); }

void StorePlugin::setInstance(StorePlugin* plugin) { g_installed = plugin; }

LocalStorePlugin* LocalStorePlugin::getInstance() {
    static LocalStorePlugin* instance = new LocalStorePlugin();
    return instance;
}

void LocalStorePlugin::load() {
    if (_loaded) return;
    // Set before the file is looked for, so a missing file also counts as loaded. Later calls then
    // keep the list in memory until init() or reset() clears the flag.
    _loaded = true;
    _unfinished.clear();
    const std::string path = statePath();
    if (!engine::FileUtils::getInstance()->isFileExist(path)) return;
    const engine::ValueMap state = engine::FileUtils::getInstance()->getValueMapFromFile(path);
    // The counter never goes back here, which avoids giving an ID twice: with 5 in memory and 3 in
    // the file it stays 5, and the next purchase is "local-6".
    if (auto it = state.find("next"); it != state.end()) _transactions = std::max(_transactions, it->second.asInt());
    if (auto it = state.find("unfinished"); it != state.end()) {
        for (const engine::Value& v : it->second.asValueVector()) {
            StoreProduct p = productFromValue(v.asValueMap());
            // Entries without an ID are dropped, since finishTransaction() finds a purchase by its
            // ID alone.
            if (!p.transactionID.empty()) _unfinished.push_back(std::move(p));
        }
    }
}

bool LocalStorePlugin::save() const {
    engine::ValueVector unfinished;
    for (const StoreProduct& p : _unfinished) unfinished.push_back(productValue(p));
    engine::ValueMap state;
    // Holds the last number used, not the next one: purchase() raises it before use, so a stored 3
    // leads to "local-4".
    state["next"] = _transactions;
    state["unfinished"] = engine::Value(std::move(unfinished));
    const bool ok = engine::FileUtils::getInstance()->writeValueMapToFile(state, statePath());
    if (!ok) engine::log("LocalStorePlugin: the store's state could not be written to %s", statePath().c_str());
    return ok;
}

void LocalStorePlugin::init(const char* config) {
    // The store's start reads what it keeps anew (the writable directory of this moment).
    _loaded = false;
    load();
    ++_initCount;
    _config = config ? config : "";
    // The result is fixed at the call, but isInitialized() changes only when it is delivered.
    bool ok = _initOk;
    _results.deliver([this, ok] {
        _initialized = ok;
        if (_listener) _listener->onInitialized(ok);
    });
    // Successes the game has not finished are reported again.
    if (ok)
        for (const StoreProduct& p : _unfinished) deliverSuccess(p);
}

// Carries its own copy of the product, so finishing the transaction meanwhile does not affect it.
// Without a listener nothing is reported, and the purchase stays unfinished for a later init().
void LocalStorePlugin::deliverSuccess(const StoreProduct& product) {
    _results.deliver([this, product] {
        if (_listener) _listener->onSuccess(product);
    });
}

void LocalStorePlugin::finishTransaction(const std::string& transactionId) {
    load();
    auto it = std::find_if(_unfinished.begin(), _unfinished.end(),
                           [&](const StoreProduct& p) { return p.transactionID == transactionId; });
    // An unknown or already finished ID changes nothing and writes no file.
    if (it == _unfinished.end()) return;
    _unfinished.erase(it);
    _finished.push_back(transactionId);
    save();
}

std::vector<StoreProduct> LocalStorePlugin::unfinishedTransactions() {
    load();
    return _unfinished;
}

StoreProduct LocalStorePlugin::productFor(const std::string& productName) const {
    // A factory replaces the default product entirely; its transaction ID is overwritten when a
    // purchase succeeds.
    if (_factory) return _factory(productName);
    StoreProduct p;
    p.name = productName;
    p.id = productName;
    p.title = productName;
    return p;
}

// Only a success uses up a number: from a counter of 0, a success, a cancellation and another
// success give "local-1", no new ID, then "local-2".
void LocalStorePlugin::purchase(const std::string& productName) {
    load();
    _purchases.push_back(productName);
    Choice choice = _outcome;
    // An outcome set for this product name wins over the general one.
    if (auto it = _outcomeFor.find(productName); it != _outcomeFor.end()) choice = it->second;
    StoreProduct product = productFor(productName);
    if (choice.outcome == PluginOutcome::Succeed) {
        // Kept before it is reported, as the store keeps a payment it has taken.
        product.transactionID = "local-" + std::to_string(++_transactions);
        // The entry must be listed before delivery: in Immediate mode the listener may call
        // finishTransaction() inside onSuccess, and it has to be found there.
        _unfinished.push_back(product);
        save();
        deliverSuccess(product);
        return;
    }
    // Only failures and cancellations get here. Nothing was saved for them, so they are not
    // reported again by init().
    _results.deliver([this, choice, product] {
        if (!_listener) return;
        switch (choice.outcome) {
        case PluginOutcome::Succeed:
            break;
        case PluginOutcome::Fail:
            _listener->onFailure(product, choice.message.empty() ? "purchase failed" : choice.message);
            break;
        case PluginOutcome::Cancel:
            _listener->onCanceled(product);
            break;
        }
    });
}

void LocalStorePlugin::restorePurchases() {
    ++_restoreCount;
    std::vector<StoreProduct> restored;
    // Products are built at the request, so a factory set later does not change them.
    for (const auto& name : _restored) restored.push_back(productFor(name));
    bool ok = _restoreOk;
    std::string message = _restoreMessage;
    _results.deliver([this, restored, ok, message] {
        if (!_listener) return;
        // Each restored product comes first and the completion last, even when ok is false.
        for (const auto& p : restored) _listener->onRestored(p);
        _listener->onRestoreComplete(ok, message);
    });
}

void LocalStorePlugin::refresh() {
    ++_refreshCount;
    std::vector<StoreProduct> products;
    for (const auto& name : _catalogue) products.push_back(productFor(name));
    bool ok = _catalogueOk;
    std::string message = _catalogueMessage;
    _results.deliver([this, products, ok, message] {
        if (!_listener) return;
        // An empty catalogue with ok set is still a success, with an empty list.
        if (ok) _listener->onProductRequestSuccess(products);
        else _listener->onProductRequestFailure(message.empty() ? "product list unavailable" : message);
    });
}

void LocalStorePlugin::setPurchaseOutcome(PluginOutcome outcome, const std::string& message) {
    _outcome = Choice{outcome, message};
}

void LocalStorePlugin::setPurchaseOutcomeFor(const std::string& productName, PluginOutcome outcome,
                                             const std::string& message) {
    _outcomeFor[productName] = Choice{outcome, message};
}

void LocalStorePlugin::setProductFactory(std::function<StoreProduct(const std::string&)> factory) {
    _factory = std::move(factory);
}

void LocalStorePlugin::setRestoreResult(const std::vector<std::string>& restored, bool ok, const std::string& message) {
    _restored = restored;
    _restoreOk = ok;
    _restoreMessage = message;
}

void LocalStorePlugin::setCatalogue(const std::vector<std::string>& productNames, bool ok, const std::string& message) {
    _catalogue = productNames;
    _catalogueOk = ok;
    _catalogueMessage = message;
}

void LocalStorePlugin::reset() {
    // Drops queued results first, so that none from before the reset reaches a listener set
    // afterwards.
    _results.clear();
    _results.setDelivery(PluginDelivery::NextFrame);
    _listener = nullptr;
    _initialized = false;
    _initOk = true;
    _config.clear();
    _outcome = Choice{};
    _outcomeFor.clear();
    _factory = nullptr;
    _restored.clear();
    _restoreOk = true;
    _restoreMessage.clear();
    _catalogue.clear();
    _catalogueOk = true;
    _catalogueMessage.clear();
    // The state file is left as it is. If it holds 7, the next load raises the counter from 0 to 7
    // and the next success is "local-8".
    _initCount = _restoreCount = _refreshCount = _transactions = 0;
    _loaded = false;
    _unfinished.clear();
    _finished.clear();
    _purchases.clear();
}

}  // namespace bridge
