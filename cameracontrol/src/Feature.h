// The camera's feature list: every listed feature of its feature tree with
// its value as text, rebuilt on each refresh.
#pragma once
#include "CameraSdk.h"

#include <vector>

struct FeatureRecord {
    char valueText[SV_STRING_SIZE] = {};
    char subFeatureText[SV_STRING_SIZE] = {};
    SV_FEATURE_INFO info{};
    SV_FEATURE_HANDLE hFeature = nullptr;
    SV_REMOTE_DEVICE_HANDLE hModule = nullptr;
};

class Feature {
public:
    explicit Feature(SV_REMOTE_DEVICE_HANDLE remoteDevice) : hRemoteDev(remoteDevice) {}

    void refresh();
    void readValue(SV_FEATURE_HANDLE feature, FeatureRecord& record);
    const std::vector<FeatureRecord>& list() const { return records; }

private:
    std::vector<FeatureRecord> records;
    SV_REMOTE_DEVICE_HANDLE hRemoteDev;
};
