/*
 * Pins the wording that an error shows: the title cut from an executable's path, the report text
 * with its closing period, the fatal report, the name and message of the exception kinds, and the
 * readable form of a type name. Most tests walk a local table of inputs and expected texts, and
 * SCOPED_TRACE adds the current row to a failure. The German wording is spelled out here as
 * literals, so changing a message in the string table means changing its expectation too.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <typeinfo>

#include "ApplicationTitle.h"
#include "ErrorText.h"
#include "TypeName.h"
#include "Exceptions.h"

// Periods in directory names don't count, as "/a.b/GROWTH" shows, and leading periods of the file
// name are dropped before the cut: "..two.dots" gives "two". The first letter keeps its case, so
// "gRID" becomes "grid" and not "Grid". Lower-casing has to reach letters outside ASCII (ÖLÜBER to
// Ölüber), and an underscore or hyphen starts no new capital. A name with nothing but periods, or
// a path ending in its separator, gives an empty title.
TEST(Title, IsTheFileNameCutAtItsFirstPeriodWithTheRestLowerCase) {
    const struct {
        const char* path;
        const char* title;
    } cases[] = {
        {"/opt/x/GRID.V2", "Grid"},
        {"/opt/x/GRID.V2.EXE", "Grid"},
        {"/home/u/DEMO.TEST", "Demo"},
        {"/home/u/DEMO.TEST.EXE", "Demo"},
        {"/usr/bin/growth", "growth"},
        {"growth", "growth"},
        {"/a.b/GROWTH", "Growth"},
        {"/x/a.b.c.d", "a"},
        {"/x/gRID", "grid"},
        {"/x/ÄPFEL.BIN", "Äpfel"},
        {"/x/ÖLÜBER", "Ölüber"},
        {"/x/.hidden", "hidden"},
        {"/x/.GROWTH.EXE", "Growth"},
        {"/x/..two.dots", "two"},
        {"/x/...", ""},
        {"/x/", ""},
        {"/x/Grid_V2-X", "Grid_v2-x"},
#ifdef _WIN32
        {"C:\\Program Files\\growth\\growth.exe", "growth"},
        {"C:\\Users\\u\\DEMO.TEST.EXE", "Demo"},
        {"\\\\server\\share\\ÄPFEL.EXE", "Äpfel"},
        {"C:/mixed\\separators/GRID.EXE", "Grid"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(rtl::TitleFromExecutablePath(c.path), c.title);
    }
}

TEST(Title, TheRunningExecutableIsFound) {
#if defined(_WIN32)
    // FileNameOf keeps the extension, unlike the title. The expected name is that of the test
    // program itself, so renaming the build target breaks this test.
    EXPECT_EQ(rtl::FileNameOf(rtl::ExecutablePath()), "rtl_tests.exe");
#elif defined(__EMSCRIPTEN__)
    // The program file that node runs, as a page's file names its program.
    EXPECT_EQ(rtl::FileNameOf(rtl::ExecutablePath()), "rtl_tests.js");
#else
    EXPECT_EQ(rtl::FileNameOf(rtl::ExecutablePath()), "rtl_tests");
#endif
}

// The rule looks at the last character's code, not at whether it ends a sentence. A slash (0x2F)
// lies just above the period (0x2E) and gets one, while a comma (0x2C) or a parenthesis (0x29)
// lies below and gets none. The final byte of a UTF-8 "ä" is 0xA4, which counts as above only when
// bytes are compared as unsigned. An empty message has no last character and stays empty.
TEST(ReportText, AppendsAPeriodOnlyAfterCharactersAboveThePeriod) {
    const struct {
        const char* message;
        const char* text;
    } cases[] = {
        {"Gleitkommaüberlauf", "Gleitkommaüberlauf."},
        {"ends with a digit 7", "ends with a digit 7."},
        {"ends with an umlaut ä", "ends with an umlaut ä."},
        {"ends with a period.", "ends with a period."},
        {"ends with a blank ", "ends with a blank "},
        {"ends with an exclamation mark!", "ends with an exclamation mark!"},
        {"ends with an apostrophe'", "ends with an apostrophe'"},
        {"ends with a parenthesis)", "ends with a parenthesis)"},
        {"ends with a slash/", "ends with a slash/."},
        {"ends with a comma,", "ends with a comma,"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(rtl::ReportText(c.message), c.text);
    }
}

TEST(ReportText, EveryTableMessageIsReadWithAPeriod) {
    for (const char* message : {rtl::strings::SInvalidOp, rtl::strings::SZeroDivide, rtl::strings::SOverflow,
                                rtl::strings::SOutOfMemory, rtl::strings::SOutOfResources,
                                rtl::strings::SReadAccessViolation}) {
        SCOPED_TRACE(message);
        EXPECT_EQ(rtl::ReportText(message), std::string(message) + ".");
    }
    // The template is filled first and the period rule applied to the finished text. An empty
    // argument still leaves its pair of quotes in the sentence.
    EXPECT_EQ(rtl::ReportText(rtl::FormatMessage(rtl::strings::SInvalidFloat, "abc")),
              "'abc' ist kein gültiger Gleitkommawert.");
    EXPECT_EQ(rtl::ReportText(rtl::FormatMessage(rtl::strings::SInvalidFloat, "")), "'' ist kein gültiger Gleitkommawert.");
}

// Unlike ReportText, this rule adds a period after "Halt!" and "(x)" too; a message that already
// ends in one, or is empty, gets none. The address is padded to eight upper-case hex digits,
// 0x1A2B3 becoming 0001A2B3. An empty message still leaves its own blank line, hence the two CR LF
// pairs in the last row.
TEST(FatalReportText, FillsTheTemplateWithItsOwnPeriodRule) {
    const struct {
        const char* message;
        const char* text;
    } cases[] = {
        {"Nicht genügend Timer verfügbar",
         "Exception EOutOfResources in Modul growth bei 0001A2B3.\r\nNicht genügend Timer verfügbar.\r\n"},
        {"Schluss.", "Exception EOutOfResources in Modul growth bei 0001A2B3.\r\nSchluss.\r\n"},
        {"Halt!", "Exception EOutOfResources in Modul growth bei 0001A2B3.\r\nHalt!.\r\n"},
        {"(x)", "Exception EOutOfResources in Modul growth bei 0001A2B3.\r\n(x).\r\n"},
        {"", "Exception EOutOfResources in Modul growth bei 0001A2B3.\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(rtl::FatalReportText("EOutOfResources", "growth", 0x1A2B3, c.message), c.text);
    }
}

TEST(Exceptions, EachKindHasItsNameAndMessage) {
    const struct {
        // A reference, so that the object keeps its derived class; a copy into an Exception member
        // would slice it. Binding the temporaries in the braces of this aggregate extends their
        // life to that of the table, which would not hold if they were passed through a
        // constructor.
        const Exception& error;
        const char* name;
        const char* message;
    } cases[] = {
        {EInvalidOp(), "EInvalidOp", "Ungültige Gleitkommaoperation"},
        {EZeroDivide(), "EZeroDivide", "Gleitkommadivision durch Null"},
        {EOverflow(), "EOverflow", "Gleitkommaüberlauf"},
        {EUnderflow(), "EUnderflow", "Gleitkommaunterlauf"},
        {EOutOfMemory(), "EOutOfMemory", "Zu wenig Arbeitsspeicher"},
        {EAccessViolation(), "EAccessViolation", "Zugriffsverletzung beim Lesen von Adresse 00000000"},
        {EOutOfResources(rtl::strings::SOutOfResources), "EOutOfResources", "Nicht genügend Timer verfügbar"},
        {EConvertError("x"), "EConvertError", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // ClassName gives a C string, so the characters have to be compared; EXPECT_EQ on two char
        // pointers would compare addresses.
        EXPECT_STREQ(c.error.ClassName(), c.name);
        EXPECT_EQ(c.error.Message(), c.message);
#ifndef __EMSCRIPTEN__
        // WebAssembly code has no address to report.
        EXPECT_NE(c.error.ExceptAddress(), nullptr);
#endif
    }
    // Going through the base class makes the dynamic_cast look up the type at run time, as a
    // handler holding an Exception would. The temporary lives until the end of the full
    // expression, long enough for the pointer to be tested.
    EXPECT_NE(dynamic_cast<const EMathError*>(&static_cast<const Exception&>(EOverflow())), nullptr);
}

namespace error_text_test {
struct Outer {
    struct Inner {};
};
namespace {
struct Hidden {};
}  // namespace
}  // namespace error_text_test

// What typeid's name looks like is up to the compiler, yet the expected texts are the same in each
// build. Input that can't be demangled comes back unchanged, so the caller still has something to
// show.
TEST(TypeName, ClassesAreNamedAsTheSourceNamesThem) {
    const struct {
        const char* mangled;
        const char* expected;
    } cases[] = {
        {typeid(std::bad_alloc).name(), "std::bad_alloc"},
        {typeid(std::runtime_error).name(), "std::runtime_error"},
        {typeid(EConvertError).name(), "EConvertError"},
        {typeid(error_text_test::Outer::Inner).name(), "error_text_test::Outer::Inner"},
        {typeid(error_text_test::Hidden).name(), "error_text_test::(anonymous namespace)::Hidden"},
        {"not a mangled name", "not a mangled name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(rtl::DemangledTypeName(c.mangled), c.expected);
    }
}
