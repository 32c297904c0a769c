#include "RulePairs.hpp"
#include "RulesOf.hpp"

#include <gtest/gtest.h>

namespace opc::inspection {
namespace {

using test::itemsWithParts;
using test::noted;
using test::RawItem;
using test::stored;
using test::XmlPart;

const std::string OFFICE_TYPES = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::string WORD = "xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'";
const std::string SHEET = "xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'";
const std::string DRAWING = "xmlns:a='http://purl.oclc.org/ooxml/drawingml/main' "
                            "xmlns:r='http://purl.oclc.org/ooxml/officeDocument/relationships'";

std::string told(const std::vector<RawItem>& items, const std::string& fileName = {}) {
    return test::toldBy(securityRules(), items, fileName);
}

std::string relationship(const std::string& type, const std::string& target, bool isExternal) {
    return "<Relationship Id='rId1' Type='" +
           (type.find(':') == std::string::npos ? OFFICE_TYPES + type : type) + "' Target='" + target +
           (isExternal ? "' TargetMode='External'/>" : "'/>");
}

std::string repeated(const std::string& text, std::size_t times) {
    std::string all;
    while (times-- > 0)
        all += text;
    return all;
}

TEST(SecurityRules, externalTargets) {
    const struct {
        std::string type, target, expected;
    } cases[] = {
        {"attachedTemplate", "https://host/a.dotm", "error SEC-01"},
        {"attachedTemplate", "\\\\host\\a.dotm", "error SEC-01"},
        {"attachedTemplate", "Normal.dotm", "warning SEC-01"},
        {"http://purl.oclc.org/ooxml/officeDocument/relationships/attachedTemplate", "http://h/",
         "error SEC-01"},
        {"urn:x/attachedTemplate", "http://host/a.dotm", "warning SEC-01"},
        {"oleObject", "mhtml:http://host/a!x-usc:http://host/a", "error SEC-02"},
        {"frame", "http://host/", "error SEC-03"},
        {"subDocument", "http://host/", "error SEC-04"},
        {"subDocument", "chapter.docx", "warning SEC-04"},
        {"externalLinkPath", "book.xlsx", "warning SEC-05"},
        {"http://schemas.microsoft.com/office/2006/relationships/xlExternalLinkPath/xlPathMissing", "b.xlsx",
         "warning SEC-05"},
        {"image", "http://host/a.png", "warning SEC-06; no SEC-10"},
        {"image", "file://host/a.png", "error SEC-10"},
        {"video", "https://host/v", "warning SEC-07"},
        {"aFChunk", "http://host/a.html", "warning SEC-11"},
        {"slideUpdateUrl", "http://host/", "warning SEC-12"},
        {"package", "http://host/a.xlsx", "error SEC-13"},
        {"mailMergeSource", "list.mdb", "warning SEC-14"},
        {"urn:own-type", "http://host/", "warning SEC-16"},
        {"urn:own-type", "sub/a", "warning SEC-16; no SEC-67"},
        {"urn:own-type", "file:///etc/passwd", "warning SEC-10, info SEC-67"},
        {"hyperlink", "https://host/", "info SEC-09"},
        {"hyperlink", "mailto:a@host", "info SEC-09"},
        {"hyperlink", "javascript:x()", "error SEC-09"},
        {"hyperlink", "search-ms:query=a", "error SEC-09"},
        {"hyperlink", "ms-msdt:/id a", "error SEC-09"},
        {"hyperlink", "ms-word:ofe|u|https://host/", "warning SEC-09"},
        {"hyperlink", "tools\\run.EXE", "error SEC-09"},
        {"hyperlink", "https://host/run.exe", "info SEC-09"},
        {"hyperlink", "\\\\host\\a.docx", "warning SEC-09"},
        {"hyperlink", "\\\\host\\a.exe", "error SEC-09"},
        {"hyperlink", "file://host/a.exe ", "error SEC-09"},
        {"hyperlink", " javascript:x()", "error SEC-09"},
        {"hyperlink", "java&#9;script:x()", "error SEC-09"},
        {"hyperlink", " https://user:password@host/", "warning SEC-18, info SEC-09"},
        {"hyperlink", "https://user:password@host/", "warning SEC-18, info SEC-09"},
        {"hyperlink", "https://host/?to=a@b", "info SEC-09; no SEC-18"},
        {"hyperlink", "file:///C:\\Users\\Jo\\a.docx", "info SEC-67, info SEC-09"},
    };
    for (const auto& [type, target, expected] : cases)
        EXPECT_EQ(told(itemsWithParts({}, relationship(type, target, true))), noted(expected))
            << type << ' ' << target;
    for (const auto& [type, target, expected] : cases) {
        EXPECT_EQ(told(itemsWithParts({}, relationship(type, target, false))), "") << type << ' ' << target;
        test::noteClose(expected.substr(0, expected.find_first_of(",;")));
    }
}

TEST(SecurityRules, kindsOfParts) {
    const std::string macros = "application/vnd.ms-office.vbaProject";
    const struct {
        std::string relationship, name, type, expected;
    } cases[] = {
        {"", "word/vbaProject.bin", "application/octet-stream", "error SEC-20"},
        {"", "word/x.bin", macros, "error SEC-20"},
        {"http://schemas.microsoft.com/office/2006/relationships/vbaProject", "word/x.bin", "a/b",
         "error SEC-20"},
        {"", "word/vbaProject.bin.txt", "a/b", "no SEC-20"},
        {"", "xl/macrosheets/sheet1.xml", "application/vnd.ms-excel.macrosheet+xml", "error SEC-21"},
        {"", "xl/sheet1.xml", "application/vnd.ms-excel.sheet+xml", "no SEC-21"},
        {"control", "word/activeX1.xml", "application/vnd.ms-office.activeX+xml", "warning SEC-24"},
        {"activeXControlBinary", "word/activeX1.bin", "a/b", "warning SEC-24"},
        {"webextensiontaskpanes", "word/panes.xml", "a/b", "warning SEC-27"},
        {"", "xl/MacroSheets/sheet1.xml", "a/b", "error SEC-21"},
        {"queryTable", "xl/queryTable1.xml", "a/b", "warning SEC-14"},
        {"wordVbaData", "word/v.xml", "a/b", "error SEC-20"},
        {"urn:x/", "word/x.xml", "a/b", "no SEC-24, SEC-27, SEC-64"},
        {OFFICE_TYPES + "comments ", "word/comments.xml", "a/b", "info SEC-64"},
        {"package", "word/invoice.lnk", "a/b", "error SEC-30"},
        {"", "word/webextension1.xml", "application/vnd.ms-office.webextension+xml", "warning SEC-27"},
        {"", "word/customizations.xml", "application/vnd.ms-word.keyMapCustomizations+xml", "warning SEC-28"},
        {"aFChunk", "word/a.html", "text/html", "warning SEC-11"},
        {"oleObject", "word/o.bin", "a/b", "warning SEC-30"},
        {"package", "word/book.xlsx", "a/b", "info SEC-30"},
        {"image", "word/o.bin", "a/b", "no SEC-30, SEC-66"},
        {"", "word/customizations.xml", "a/b", "no SEC-28"},
        {"", "word/font1.odttf", "a/b", "no SEC-44"},
        {"printerSettings", "word/p.bin", "a/b", "info SEC-66"},
        {"externalLink", "xl/externalLink1.xml", "a/b", "info SEC-68"},
        {"", "word/font1.odttf", "application/vnd.openxmlformats-officedocument.obfuscatedFont",
         "info SEC-44"},
        {"", "word/image.emf", "image/x-emf", "info SEC-43"},
    };
    for (const auto& [type, name, contentType, expected] : cases)
        EXPECT_EQ(told(itemsWithParts({{name, contentType, "content"}},
                                      type.empty() ? "" : relationship(type, "/" + name, false))),
                  noted(expected))
            << type << ' ' << name << ' ' << contentType;
}

TEST(SecurityRules, markup) {
    const std::string document = "<w:document " + WORD + "><w:p>", end = "</w:p></w:document>";
    const std::string workbook = "<workbook " + SHEET + "><sheets>";
    const auto sheet = [](const std::string& formula) {
        return "<worksheet " + SHEET + "><c><f>" + formula + "</f></c></worksheet>";
    };
    const std::string code =
        "<w:r><w:fldChar w:fldCharType='begin'/></w:r><w:r><w:instrText> INCLUDE</w:instrText></w:r>"
        "<w:r><w:instrText>PICTURE http://host/</w:instrText></w:r>";
    const struct {
        std::string xml, expected;
    } cases[] = {
        {document + code + "<w:r><w:fldChar w:fldCharType='end'/></w:r>" + end, "warning SEC-15"},
        {document + code + end, "warning SEC-15"},
        {document + "<w:r><w:instrText>PAGE INCLUDEPICTURE</w:instrText></w:r>" + end, "no SEC-15"},
        {document + "<w:fldSimple w:instr=' link Excel.Sheet.12 x'/>" + end, "warning SEC-15"},
        {document + "<w:fldSimple w:instr=' DDEAUTO c:\\\\cmd'/>" + end, "error SEC-25"},
        {document + "<w:fldSimple w:instr=' DATE '/>" + end, "no SEC-15, SEC-25"},
        {document + "<w:fldSimple w:instr='DATABASE x'/>" + end, "warning SEC-15"},
        {document + "<w:r><w:instrText>" + std::string(5000, ' ') + "DDE a</w:instrText></w:r>" + end,
         "error SEC-25"},
        {document + repeated("<w:r><w:fldChar w:fldCharType='begin'/></w:r>", 300) +
             "<w:r><w:instrText>DDE a</w:instrText></w:r>" +
             repeated("<w:r><w:fldChar w:fldCharType='end'/></w:r>", 20) +
             "<w:r><w:instrText>LINK a</w:instrText></w:r>" + end,
         "error SEC-25, warning SEC-15"},
        {document + "<w:ins w:id='1'/>" + end, "info SEC-65"},
        {document + "<w:r><w:rPr><w:vanish/></w:rPr></w:r>" + end, "info SEC-65"},
        {document + "<w:r><w:rPr><w:vanish w:val='0'/></w:rPr></w:r>" + end, "no SEC-65"},
        {"<w:settings " + WORD + "><w:zoom w:percent='100'/></w:settings>", "no SEC-63"},
        {"<w:settings " + WORD + "><w:rsids><w:rsid w:val='1'/></w:rsids></w:settings>", "info SEC-63"},
        {"<externalLink " + SHEET + "><ddeLink ddeService='cmd' ddeTopic='/c x'/></externalLink>",
         "error SEC-25"},
        {sheet("SUM(A1)"), "no SEC-29"},
        {sheet("_xlfn.WEBSERVICE (\"http://host/\")"), "warning SEC-29"},
        {sheet("&#119;ebservice(A1)"), "warning SEC-29"},
        {sheet("W<!-- -->EBSERVICE(A1)"), "warning SEC-29"},
        {sheet("<![CDATA[CALL]]>(A1)"), "warning SEC-29"},
        {sheet("LEN(\"CALL(\")"), "no SEC-29"},
        {sheet("MYCALL(A1)"), "no SEC-29"},
        {"<worksheet " + SHEET + "><cfRule><formula>CALL(A1)</formula></cfRule></worksheet>",
         "warning SEC-29"},
        {"<x:f xmlns:x='http://schemas.microsoft.com/office/excel/2006/main'>RTD(A1)</x:f>",
         "warning SEC-29"},
        {sheet("HYPERLINK(A1)"), "info SEC-29"},
        {workbook + "</sheets><definedNames><definedName "
                    "name='_xlnm.Auto_Open'>A1</definedName></definedNames></workbook>",
         "warning SEC-29"},
        {workbook + "<sheet name='a' state='veryHidden'/></sheets></workbook>", "warning SEC-65"},
        {workbook + "<sheet name='a' state='hidden'/></sheets></workbook>", "info SEC-65"},
        {workbook + "<sheet name='a' state='visible'/></sheets></workbook>", "no SEC-65"},
        {"<x:absPath xmlns:x='http://schemas.microsoft.com/office/spreadsheetml/2010/11/ac' "
         "url='C:\\Users\\Jo\\'/>",
         "info SEC-67"},
        {"<connections " + SHEET +
             "><connection name='a'><webPr url='http://host/'/></connection></connections>",
         "warning SEC-14"},
        {"<connections " + SHEET +
             "><connection name='a'><dbPr connection='Server=h;PWD=x'/></connection></connections>",
         "warning SEC-14, warning SEC-18"},
        {"<connections " + SHEET +
             "><connection name='a'><dbPr connection='Data Model Connection'/></connection></connections>",
         "no SEC-14, SEC-18"},
        {"<p:sld xmlns:p='http://purl.oclc.org/ooxml/presentationml/main' show='0'/>", "info SEC-65"},
        {"<p:sld xmlns:p='http://purl.oclc.org/ooxml/presentationml/main' show='1'/>", "no SEC-65"},
        {"<x " + DRAWING + "><a:hlinkClick r:id='' action='ppaction://program?file=a.exe'/></x>",
         "error SEC-26"},
        {"<x " + DRAWING + "><a:hlinkHover r:id='rId1'/></x>", "warning SEC-26"},
        {"<x " + DRAWING + "><a:hlinkClick r:id='' action='ppaction://hlinkshowjump?jump=nextslide'/></x>",
         "no SEC-26"},
        {"<customUI xmlns='http://schemas.microsoft.com/office/2009/07/customui' onLoad='m'/>",
         "warning SEC-23"},
        {"<customUI xmlns='urn:own' onLoad='m'/>", "no SEC-23"},
        {"<customUI xmlns='http://schemas.microsoft.com/office/2006/01/customui'/>", "info SEC-23"},
        {"<Properties xmlns='http://schemas.openxmlformats.org/officeDocument/2006/extended-properties'>"
         "<HyperlinkBase>http://host/</HyperlinkBase></Properties>",
         "warning SEC-08"},
        {"<Properties xmlns='http://schemas.openxmlformats.org/officeDocument/2006/extended-properties'>"
         "<HyperlinkBase> </HyperlinkBase></Properties>",
         "no SEC-08"},
        {"<svg xmlns='http://www.w3.org/2000/svg'><script/></svg>", "info SEC-43"},
        {"<svg xmlns='http://www.w3.org/2000/svg'><use x:href='//host/a' "
         "xmlns:x='http://www.w3.org/1999/xlink'/></svg>",
         "info SEC-43"},
        {"<svg xmlns='http://www.w3.org/2000/svg'><use href='#a'/><image "
         "href='data:image/png;base64,'/></svg>",
         "no SEC-43"},
    };
    for (const auto& [xml, expected] : cases)
        EXPECT_EQ(told(itemsWithParts({{"part.xml", "application/xml", xml}})), noted(expected)) << xml;
}

TEST(SecurityRules, hiddenLinesOfSheets) {
    const std::pair<const char*, const char*> cases[] = {
        {"<row hidden='1'/>", "info SEC-65"},
        {"<cols><col hidden=\"true\"/></cols>", "info SEC-65"},
        {"<row hidden='0'/>", ""}};
    for (const auto& [xml, expected] : cases)
        EXPECT_EQ(
            told(itemsWithParts(
                {{"sheet.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
                  "<worksheet " + SHEET + ">" + xml + "</worksheet>"}})),
            noted(expected))
            << xml;
}

std::string number(std::uint32_t value, int bytes) {
    std::string text;
    for (int i = 0; i < bytes; ++i)
        text += static_cast<char>(value >> (8 * i));
    return text;
}

/// A text or a formula, with its size in front.
std::string wide(const std::string& ascii) {
    std::string text = number(static_cast<std::uint32_t>(ascii.size()), 4);
    for (const char c : ascii)
        text += {c, '\0'};
    return text;
}
std::string formula(const std::string& tokens) {
    return number(static_cast<std::uint32_t>(tokens.size()), 4) + tokens;
}

std::string record(unsigned kind, const std::string& content) {
    const auto group = [](std::size_t bits, bool isLast) {
        return static_cast<char>((bits & 0x7FU) | (isLast ? 0 : 0x80U));
    };
    std::string text{group(kind, kind < 128)};
    if (kind >= 128)
        text += group(kind >> 7U, true);
    std::size_t size = content.size();
    for (; size >= 128; size >>= 7U)
        text += group(size, false);
    return text + group(size, true) + content;
}

TEST(SecurityRules, binaryWorkbooks) {
    const std::string call("\x42\1\x96\0", 4), hyperlink("\x22\2\x67\1", 4), exec("\x21\x6E\0", 3);
    const auto cell = [](const std::string& tokens) {
        return record(9, std::string(18, '\0') + formula(tokens));
    };
    const auto name = [](const std::string& text, const std::string& tokens) {
        return record(39, std::string(9, '\0') + wide(text) + formula(tokens));
    };
    const auto sheet = [](std::uint32_t state) {
        return record(156, number(state, 4) + number(1, 4) + wide("rId1") + wide("a"));
    };
    const struct {
        std::string records, expected;
    } cases[] = {
        {cell(call), "warning SEC-29"},
        {cell(hyperlink), "info SEC-29"},
        {cell(exec), "warning SEC-29"},
        {cell(number(0x7E22, 2) + number(1, 2)), ""}, // another function
        {cell(number(0x1E, 1) + number(1, 2) + number(0x19, 1) + number(0x10, 3) + call), "warning SEC-29"},
        {cell(number(0x19, 1) + number(4, 1) + number(1, 2) + number(0, 4) + call), "warning SEC-29"},
        {cell(number(0x17, 1) + number(2, 2) + call), ""}, // within a text
        {cell(number(0x30, 1) + call), ""},                // behind what isn't known
        {cell(call.substr(0, 3)), ""},
        {cell(number(0x17, 1) + number(0xFFFF, 2)), ""},
        {record(8, std::string(8, '\0') + wide("abc") + number(0, 2) + formula(call)), "warning SEC-29"},
        {record(11, std::string(11, '\0') + formula(call)), "warning SEC-29"},
        {record(426, std::string(17, '\0') + formula(call)), "warning SEC-29"},
        {record(427, std::string(16, '\0') + formula(call)), "warning SEC-29"},
        {record(7, std::string(18, '\0') + formula(call)), ""}, // no formula
        {record(9, ""), ""},
        {record(39, std::string(9, '\0') + number(0xFFFFFFF0, 4)), ""},
        {name("_xlnm.Auto_Open", ""), "warning SEC-29"},
        {name("_xlfn.WEBSERVICE", ""), "warning SEC-29"},
        {name("Image", ""), ""},
        {name("a", call), "warning SEC-29"},
        {sheet(0), ""},
        {sheet(1), "info SEC-65"},
        {sheet(2), "warning SEC-65"},
        {record(360, number(1, 2) + wide("cmd") + wide("/c x")), "error SEC-25"},
        {record(360, number(0, 2) + wide("rId1") + wide("")), ""},
        {record(7, std::string((1U << 20U) - 20, 'x')) + cell(call), "warning SEC-29"}, // cut by the pieces
        {cell(call).substr(0, 10), ""},
    };
    for (const auto& [records, expected] : cases)
        EXPECT_EQ(told(itemsWithParts({{"xl/a.bin", "a/b", record(131, "") + records}})), noted(expected))
            << (&records - &cases[0].records) << ' ' << expected;
    for (const auto& [type, expected] :
         {std::pair("application/vnd.ms-excel.worksheet", "warning SEC-29"), {"a/b", ""}})
        EXPECT_EQ(told(itemsWithParts({{"xl/a.bin", type, record(1, "") + cell(call)}})), noted(expected));
}

TEST(SecurityRules, encodingsHideNoMarkup) {
    const std::string ascii = "<w:p " + WORD + "><w:fldSimple w:instr='DDE a'/></w:p>";
    std::string utf16 = "\xFF\xFE";
    for (const char c : ascii)
        utf16 += {c, '\0'};
    const std::string far =
        "<w:p " + WORD + ">" + std::string(65536 - WORD.size() - 9, ' ') + ascii + "</w:p>";
    for (const std::string& xml : {ascii, utf16, "<?xml version='1.0' encoding='utf-16'?>" + ascii, far})
        EXPECT_EQ(told(itemsWithParts({{"part.bin", "a/b", xml}})), "error SEC-25") << xml.substr(0, 60);
}

TEST(SecurityRules, content) {
    const std::string png = "\x89PNG\r\n\x1A\n", jpeg = "\xFF\xD8\xFF\xE0",
                      ole = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    const std::string program = "MZ" + std::string(58, 'x') + std::string("\x40\0\0\0PE\0\0", 8);
    const auto object = [&](const std::string& name, std::size_t place = 512) {
        return ole + std::string(place, '\0') + std::string("\2\0", 2) + name + '\0' + "C:\\" + name +
               std::string("\0\0\0\3\0\4\0\0\0", 9) + "content";
    };
    const struct {
        std::string type, content, expected;
    } cases[] = {
        {"image/png", png, "no SEC-41, SEC-68"},
        {"image/png", jpeg, "info SEC-41"},
        {"image/png", "<html><script>", "warning SEC-41"},
        {"image/png", ole, "error SEC-41"},
        {"image/png", "unknown", ""},
        {"image/png", program, "error SEC-41"},
        {"a/b", program, "error SEC-41"},
        {"a/b", "MZ" + std::string(100, 'x'), ""},
        {"application/xml",
         "\x7F"
         "ELF",
         "error SEC-41"},
        {"application/xml", "PK\3\4", "warning SEC-41"},
        {"image/jpeg",
         jpeg + std::string("\0\x10"
                            "Exif\0\0",
                            8),
         "info SEC-68"},
        {"a/b", object("invoice.txt"), "warning SEC-30"},
        {"a/b", object("invoice.pdf.exe"), "error SEC-30"},
        {"a/b", object("invoice.txt") + object("invoice.exe"), "error SEC-30"},
        {"a/b", object("invoice.exe", (1U << 20U) - 30), "error SEC-30"}, // cut by the pieces
        {"a/b", ole + "\2 invoice.exe", "no SEC-20, SEC-30"},
        {"a/b", ole + std::string("_\0V\0B\0A\0_\0P\0R\0O\0J\0E\0C\0T\0", 24), "warning SEC-20"},
        {"application/xml", "<!DOCTYPE a [<!ENTITY b SYSTEM 'file:///etc/passwd'>]><a/>", "error SEC-22"},
        {"application/xml", "<?a <!DOCTYPE?><!-- <!DOCTYPE a> -->\n<a><![CDATA[<!DOCTYPE a>]]></a>",
         "no SEC-22"},
        {"application/xml", "<!--" + std::string(70000, '-') + "--><!DOCTYPE a><a/>", "error SEC-22"},
        {"image/svg+xml", "<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' ''><svg/>", "info SEC-22"},
        {"image/svg+xml", "<!DOCTYPE svg [<!ENTITY a 'b'>]><svg/>", "error SEC-22"},
        {"text/html", "\xEF\xBB\xBF<!DOCTYPE html><html/>", ""},
        {"text/xml", "<!DOCTYPE html><html/>", "warning SEC-41"},
    };
    for (const auto& [type, content, expected] : cases)
        EXPECT_EQ(told(itemsWithParts({{"part", type, content}})), noted(expected))
            << type << ' ' << content.substr(0, 60);
}

TEST(SecurityRules, embeddedProgramsAreToldOnce) {
    InspectionOptions options;
    options.only = {"SEC-30", "SEC-41"};
    const std::string program = "MZ" + std::string(58, 'x') + std::string("\x40\0\0\0PE\0\0", 8);
    for (const std::string& content :
         {program, std::string("L\0\0\0\1\x14\2\0", 8), std::string("#!/bin/sh")})
        for (const char* const type : {"package", "oleObject"}) {
            const auto items =
                itemsWithParts({{"word/o.bin", "a/b", content}}, relationship(type, "/word/o.bin", false));
            const std::vector<std::string> found = test::findingsOf(test::packageWith(items), options);
            ASSERT_EQ(found.size(), 1U) << type << ' ' << content;
            EXPECT_EQ(found[0].find("error SEC-30"), 0U) << found[0];
        }
}

TEST(SecurityRules, itemsAndNames) {
    EXPECT_EQ(told({stored("__MACOSX/._a", "x")}), noted("warning SEC-31"));
    EXPECT_EQ(told({stored("[trash]/0000.dat", "x")}), noted("no SEC-31"));
    const std::string plain =
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    const RawItem types = test::contentTypesWith("");
    std::string withMacros = types.data;
    withMacros.replace(withMacros.find(plain), plain.size(),
                       "application/vnd.ms-word.document.macroEnabled.main+xml");
    const struct {
        const char* name;
        std::string ofPlain, ofMacros;
    } names[] = {{"a.docx", "no SEC-40", "error SEC-40"},
                 {"a.DOCM", "warning SEC-40", ""},
                 {"a.zip", "", ""},
                 {"docm", "", ""}};
    for (const auto& [name, ofPlain, ofMacros] : names) {
        EXPECT_EQ(told({}, name), noted(ofPlain)) << name;
        EXPECT_EQ(told({stored(types.name, withMacros)}, name), noted(ofMacros)) << name;
    }
}

} // namespace
} // namespace opc::inspection
