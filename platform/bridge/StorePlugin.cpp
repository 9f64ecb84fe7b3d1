#include "bridge/StorePlugin.h"

namespace bridge {

namespace {
StorePlugin* g_installed = nullptr;
}

StorePlugin* StorePlugin::getInstance() { return g_installed ? g_installed : LocalStorePlugin::getInstance(); }

void StorePlugin::setInstance(StorePlugin* plugin) { g_installed = plugin; }

LocalStorePlugin* LocalStorePlugin::getInstance() {
    static LocalStorePlugin* instance = new LocalStorePlugin();
    return instance;
}

void LocalStorePlugin::init(const char* config) {
    ++_initCount;
    _config = config ? config : "";
    bool ok = _initOk;
    _results.deliver([this, ok] {
        _initialized = ok;
        if (_listener) _listener->onInitialized(ok);
    });
}

StoreProduct LocalStorePlugin::productFor(const std::string& productName) const {
    if (_factory) return _factory(productName);
    StoreProduct p;
    p.name = productName;
    p.id = productName;
    p.title = productName;
    return p;
}

void LocalStorePlugin::purchase(const std::string& productName) {
    _purchases.push_back(productName);
    Choice choice = _outcome;
    if (auto it = _outcomeFor.find(productName); it != _outcomeFor.end()) choice = it->second;
    StoreProduct product = productFor(productName);
    if (choice.outcome == PluginOutcome::Succeed) product.transactionID = "local-" + std::to_string(++_transactions);
    _results.deliver([this, choice, product] {
        if (!_listener) return;
        switch (choice.outcome) {
        case PluginOutcome::Succeed:
            _listener->onSuccess(product);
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
    for (const auto& name : _restored) restored.push_back(productFor(name));
    bool ok = _restoreOk;
    std::string message = _restoreMessage;
    _results.deliver([this, restored, ok, message] {
        if (!_listener) return;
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
    _initCount = _restoreCount = _refreshCount = _transactions = 0;
    _purchases.clear();
}

}  // namespace bridge
