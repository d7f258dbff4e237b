#pragma once
// What the push settings table reports to its screen: a channel switch the
// user turned, and a period chosen in the picker ({"beginTime", "endTime"}).

#include "base/Value.h"

class KRMUISwitch;
namespace uikit {
class PickerView;
}

class PushSetDelegate {
public:
    virtual ~PushSetDelegate() = default;
    virtual void switchValueChange(KRMUISwitch& sender, bool isOn) = 0;
    virtual void pickerValueChange(uikit::PickerView& picker, const base::Value& value) = 0;
};
