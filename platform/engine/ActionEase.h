/*
 * Declares the curve functions, the base class that applies a curve to a wrapped action, and the
 * family of concrete eases. The base class leaves one decision to its subclasses, the protected
 * ease method that maps plain progress to curved progress. The concrete classes differ only in
 * that method and in whether they store a rate or a period, so three macros declare them and are
 * undefined again at the end.
 */
#pragma once
// Eases: an interval action run through an easing curve of its progress. Every curve maps 0 to 0
// and 1 to 1; back and elastic overshoot in between.
#include "engine/Action.h"

namespace engine {

// Easing curves of progress t in [0, 1].
namespace ease {
// A rate of 1 leaves progress unchanged in these three; a rate above 1 makes in start slowly and
// out end slowly. With rate 2, in maps 0.5 to 0.25.
float in(float t, float rate);
float out(float t, float rate);
float inOut(float t, float rate);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
float backIn(float t);
float backOut(float t);
float backInOut(float t);
// The period is the length of one swing, measured in progress: 0.3 fits a little over three swings
// into the run.
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
// The in form is the out form mirrored, 1 - bounceOut(1 - t), and bounceInOut plays each at half
// size.
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);
}  // namespace ease

// Shares ownership of the inner action through its reference count, and forwards start, stop and
// update to it. The inner action should not also be run by itself, as both would then set its
// progress.
class ActionEase : public ActionInterval {
public:
    bool init(ActionInterval* action);
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return _inner; }

protected:
    // Called on each update with the wrapper's linear progress; the result goes to the inner
    // action unclamped.
    virtual float ease(float t) const = 0;
    ActionInterval* _inner = nullptr;  // retained
};

#define ENGINE_DECLARE_EASE(Name)                         \
    class Name : public ActionEase {                      \
    public:                                               \
        static Name* create(ActionInterval* action);      \
        Name* clone() const override;                     \
                                                          \
    protected:                                            \
        float ease(float t) const override;               \
    };

// setRate takes effect from the next update, even while the action is running.
#define ENGINE_DECLARE_RATE_EASE(Name)                          \
    class Name : public ActionEase {                            \
    public:                                                     \
        static Name* create(ActionInterval* action, float rate);\
        Name* clone() const override;                           \
        float getRate() const { return _rate; }                 \
        void setRate(float rate) { _rate = rate; }              \
                                                                \
    protected:                                                  \
        float ease(float t) const override;                     \
        float _rate = 2;                                        \
    };

// The period defaults to 0.3 both in create and in the field.
#define ENGINE_DECLARE_ELASTIC_EASE(Name)                                \
    class Name : public ActionEase {                                     \
    public:                                                              \
        static Name* create(ActionInterval* action, float period = 0.3f);\
        Name* clone() const override;                                    \
        float getPeriod() const { return _period; }                      \
        void setPeriod(float period) { _period = period; }               \
                                                                         \
    protected:                                                           \
        float ease(float t) const override;                              \
        float _period = 0.3f;                                            \
    };

// Each name declared here needs a matching ENGINE_DEFINE line with the same kind of parameter in
// the source file, or its methods stay undefined at link time.
ENGINE_DECLARE_RATE_EASE(EaseIn)
ENGINE_DECLARE_RATE_EASE(EaseOut)
ENGINE_DECLARE_RATE_EASE(EaseInOut)
ENGINE_DECLARE_EASE(EaseSineIn)
ENGINE_DECLARE_EASE(EaseSineOut)
ENGINE_DECLARE_EASE(EaseSineInOut)
ENGINE_DECLARE_EASE(EaseExponentialIn)
ENGINE_DECLARE_EASE(EaseExponentialOut)
ENGINE_DECLARE_EASE(EaseExponentialInOut)
ENGINE_DECLARE_EASE(EaseBackIn)
ENGINE_DECLARE_EASE(EaseBackOut)
ENGINE_DECLARE_EASE(EaseBackInOut)
ENGINE_DECLARE_ELASTIC_EASE(EaseElasticIn)
ENGINE_DECLARE_ELASTIC_EASE(EaseElasticOut)
ENGINE_DECLARE_ELASTIC_EASE(EaseElasticInOut)
ENGINE_DECLARE_EASE(EaseBounceIn)
ENGINE_DECLARE_EASE(EaseBounceOut)
ENGINE_DECLARE_EASE(EaseBounceInOut)

#undef ENGINE_DECLARE_EASE
#undef ENGINE_DECLARE_RATE_EASE
#undef ENGINE_DECLARE_ELASTIC_EASE

}  // namespace engine
