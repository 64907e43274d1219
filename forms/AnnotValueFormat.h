#pragma once
// Field value formats: a field's format action that calls one of the
// standard number, percent, date or time functions is recognised in its
// script text, its arguments read once, and values formatted natively on
// their text (never converted to numbers or dates).
#include <memory>
#include <string>

#include "core/DynStringPtr.h"

class AnnotValueFormat {
public:
    virtual ~AnnotValueFormat() = default;
    // A new PDF text string, the caller's.
    virtual tavro::DynStringPtr Format(const char16_t *value);
    virtual int IsNegativeRed() { return 0; }
    int IsValid() const { return parsed; }

protected:
    int parsed = 0;
};

class AnnotValueFormatNumber : public AnnotValueFormat {
public:
    explicit AnnotValueFormatNumber(const DynString *script);
    tavro::DynStringPtr Format(const char16_t *value) override;
    int IsNegativeRed() override;

private:
    int decimals = 0, separatorStyle = 0, negativeStyle = 0, currencyStyle = 0;
    std::u16string currency;
    int currencyFirst = 0;
    std::u16string thousands = u",", point = u".";
    int negative = 0;
};

class AnnotValueFormatPercent : public AnnotValueFormat {
public:
    explicit AnnotValueFormatPercent(const DynString *script);
    tavro::DynStringPtr Format(const char16_t *value) override;

private:
    int decimals = 0, separatorStyle = 0;
};

class AnnotValueFormatDate : public AnnotValueFormat {
public:
    explicit AnnotValueFormatDate(const DynString *script);
    tavro::DynStringPtr Format(const char16_t *value) override;

protected:
    AnnotValueFormatDate() = default;
    // Reads the picture of fnEx( or fn( from the script; named pictures of
    // fn( come from names (count entries) when given.
    void ReadPicture(const std::u16string &script, const char16_t *fnEx, const char16_t *fn,
                     const char16_t *const *names, int count);
    std::u16string picture;
};

class AnnotValueFormatTime : public AnnotValueFormatDate {
public:
    explicit AnnotValueFormatTime(const DynString *script);
};

// The formatter for a format script, or null (the value shows unchanged).
std::unique_ptr<AnnotValueFormat> CreateAnnotValueFormat(const DynString *script);
