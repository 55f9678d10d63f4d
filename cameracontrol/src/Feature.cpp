/*
 * Turns a camera's feature tree into a flat list of records with printable values. A refresh walks
 * the tree by index, filters the entries and has readValue fill a fresh record for each one kept.
 * Failed value reads are not reported: they show as zero, False or empty text. Each refresh
 * replaces the records, so references into the list do not survive it.
 */
#include "Feature.h"

#include "CameraSdkModule.h"
#include "NumText.h"

#include <cstdio>
#include <cstring>

namespace {
// Cuts text that is too long to SV_STRING_SIZE - 1 characters and always terminates it.
void setText(char (&dst)[SV_STRING_SIZE], const std::string& text)
{
    std::snprintf(dst, sizeof dst, "%s", text.c_str());
}
} // namespace

void Feature::refresh()
{
    records.clear();
    for (uint32_t index = 0;; ++index) {
        SV_FEATURE_HANDLE f = nullptr;
        // No count is asked for: the first index that gives an error is taken as the end of the
        // list.
        if (sdk().SVFeatureGetByIndex(hRemoteDev, index, &f) != 0)
            break;
        SV_FEATURE_INFO info{};
        if (sdk().SVFeatureGetInfo(hRemoteDev, f, &info) != 0)
            continue;
        if (info.isInvisible || !info.isAvailable || info.type == SV_intfIPort)
            continue;
        FeatureRecord record;
        readValue(f, record);
        record.hFeature = f;
        record.hModule = hRemoteDev;
        records.push_back(record);
    }
}

// Fills the info and both texts but not the handles, which refresh sets afterwards. A type without
// a case leaves both texts empty.
void Feature::readValue(SV_FEATURE_HANDLE f, FeatureRecord& record)
{
    sdk().SVFeatureGetInfo(hRemoteDev, f, &record.info);
    record.valueText[0] = '\0';
    record.subFeatureText[0] = '\0';
    switch (record.info.type) {
    case SV_intfIInteger: {
        int64_t v = 0;
        if (sdk().SVFeatureGetValueInt64(hRemoteDev, f, &v, false, false) != 0)
            v = 0;
        setText(record.valueText, std::to_string(v));
        break;
    }
    case SV_intfIBoolean: {
        bool v = false;
        if (sdk().SVFeatureGetValueBool(hRemoteDev, f, &v, false, false) != 0)
            v = false;
        setText(record.valueText, v ? "True" : "False");
        break;
    }
    case SV_intfICommand:
        setText(record.valueText, " = > Execute Command");
        break;
    case SV_intfIFloat: {
        double v = 0.0;
        if (sdk().SVFeatureGetValueFloat(hRemoteDev, f, &v, false, false) != 0)
            v = 0.0;
        setText(record.valueText, zh::platform::cformat("%f", v));
        break;
    }
    case SV_intfIString:
        if (sdk().SVFeatureGetValueString(hRemoteDev, f, record.valueText, sizeof record.valueText, false, false) != 0)
            record.valueText[0] = '\0';
        break;
    case SV_intfIEnumeration:
        // The value of an enumeration is the name of its selected entry, kept in both text fields.
        if (sdk().SVFeatureEnumSubFeatures(hRemoteDev, f, record.info.enumSelectedIndex, record.subFeatureText,
                                           sizeof record.subFeatureText, nullptr) != 0)
            record.subFeatureText[0] = '\0';
        // Both arrays have the same size, so the whole array can be copied; the last byte is then
        // set to zero in case the text filled it.
        std::memcpy(record.valueText, record.subFeatureText, sizeof record.valueText);
        record.valueText[sizeof record.valueText - 1] = '\0';
        break;
    default:
        break;
    }
}
