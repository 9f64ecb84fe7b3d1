#pragma once
// The purchase handling's lasting memory, kept as one value under the preference key
// kPreferenceKey (so a record and the transaction ids change together): the pending and granted
// records (PendingPurchase) and the transaction ids already granted.
//
// Bounded: at most kRecordLimit records (the oldest finished ones go first, then the oldest open
// ones of earlier runs) and the newest kGrantedIdLimit granted ids.
#include <string>
#include <vector>

#include "store/PendingPurchase.h"

class PurchaseBook {
public:
    static constexpr const char* kPreferenceKey = "purchase_records";
    static constexpr size_t kRecordLimit = 64;
    static constexpr size_t kGrantedIdLimit = 256;

    // Reads the preference store (once, until forget()).
    void load();
    // Writes everything back.
    void save();
    // Forgets what is held in memory; the next load reads the store again.
    void forget();

    // Adds a new open record (numbered) and closes the echo of older grants of its product.
    PendingPurchase& add(PendingPurchase record);
    PendingPurchase* find(long long number);
    void remove(long long number);
    std::vector<PendingPurchase>& records() { return _records; }

    bool granted(const std::string& transactionId) const;
    void addGranted(const std::string& transactionId);
    void forgetGranted(const std::string& transactionId);
    const std::vector<std::string>& grantedIds() const { return _granted; }

private:
    void trim(long long keep);

    bool _loaded = false;
    long long _next = 1;
    std::vector<PendingPurchase> _records;
    std::vector<std::string> _granted;
};
