#pragma once
#include <exception>
#include <string>

#include "RtlStrings.h"

// The error kinds of the run-time library. Every error the program can meet
// is an Exception carrying its message; ClassName gives the kind's name at
// run time, for reports that print it.
class Exception : public std::exception {
public:
    explicit Exception(std::string message);
    const std::string& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }
    virtual const char* ClassName() const noexcept { return "Exception"; }
    // The code address at which the error was raised.
    void* ExceptAddress() const noexcept { return FAddress; }

private:
    std::string FMessage;
    void* FAddress;
};

#define RTL_EXCEPTION_KIND(Kind, Base)                                   \
    class Kind : public Base {                                            \
    public:                                                               \
        using Base::Base;                                                 \
        const char* ClassName() const noexcept override { return #Kind; } \
    }

RTL_EXCEPTION_KIND(EConvertError, Exception);
RTL_EXCEPTION_KIND(EMathError, Exception);
RTL_EXCEPTION_KIND(EOutOfResources, Exception);

// The floating-point kinds and the shortage of memory always carry their
// table message.
#define RTL_FIXED_MESSAGE_KIND(Kind, Base, Text)                          \
    class Kind : public Base {                                            \
    public:                                                               \
        Kind() : Base(Text) {}                                            \
        const char* ClassName() const noexcept override { return #Kind; } \
    }

RTL_FIXED_MESSAGE_KIND(EInvalidOp, EMathError, rtl::strings::SInvalidOp);
RTL_FIXED_MESSAGE_KIND(EZeroDivide, EMathError, rtl::strings::SZeroDivide);
RTL_FIXED_MESSAGE_KIND(EOverflow, EMathError, rtl::strings::SOverflow);
RTL_FIXED_MESSAGE_KIND(EUnderflow, EMathError, rtl::strings::SUnderflow);
RTL_FIXED_MESSAGE_KIND(EOutOfMemory, Exception, rtl::strings::SOutOfMemory);
// A read through a reference to nothing.
RTL_FIXED_MESSAGE_KIND(EAccessViolation, Exception, rtl::strings::SReadAccessViolation);

#undef RTL_EXCEPTION_KIND
#undef RTL_FIXED_MESSAGE_KIND

namespace rtl {
// Replaces the first "%s" of a message template by the given text.
std::string FormatMessage(const char* messageTemplate, const std::string& text);
}  // namespace rtl
