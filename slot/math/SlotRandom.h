#pragma once
// The random sources the outcome rules and the payout-rate model draw from, behind one interface
// so that tests can script them. The system source is the game's main generator (the dSFMT global
// state) and the C library's 48-bit generator; the reel rules' own field generator is separate
// (vorsk_distribution::generator).
#include <deque>

class SlotRandom {
public:
    virtual ~SlotRandom() = default;
    // The next value of the main generator, in [0, 1).
    virtual double uniform() = 0;
    // The next value of the 48-bit generator, in [0, 2^31).
    virtual long rand48() = 0;
};

// dSFMT's global state and lrand48, seeded once at start-up (engine::Random) and never re-seeded here.
class SystemSlotRandom : public SlotRandom {
public:
    double uniform() override;
    long rand48() override;
};

// The process-wide system source.
SlotRandom& systemSlotRandom();

// A scripted source for tests: hands out the queued values in order, then repeats the fallback.
class ScriptedSlotRandom : public SlotRandom {
public:
    std::deque<double> uniforms;
    std::deque<long> rand48s;
    double uniformFallback = 0.5;
    long rand48Fallback = 0;
    int uniformCalls = 0;
    int rand48Calls = 0;

    double uniform() override {
        ++uniformCalls;
        if (uniforms.empty()) return uniformFallback;
        double v = uniforms.front();
        uniforms.pop_front();
        return v;
    }
    long rand48() override {
        ++rand48Calls;
        if (rand48s.empty()) return rand48Fallback;
        long v = rand48s.front();
        rand48s.pop_front();
        return v;
    }
};
