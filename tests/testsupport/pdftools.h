#pragma once

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

// Reads PDF files back with poppler's tools, as a person's PDF reader would see them.
namespace testsupport {

// What a shell command prints on its standard output.
inline std::string CommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, n);
        }
        pclose(pipe);
    }
    return output;
}

inline std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// The text of one page (1-based), in reading order.
inline std::string PdfPageText(const std::filesystem::path& pdf, int page) {
    const std::string number = std::to_string(page);
    return CommandOutput("pdftotext -layout -f " + number + " -l " + number + " " + Quoted(pdf) +
                         " -");
}

inline int PdfPageCount(const std::filesystem::path& pdf) {
    std::smatch match;
    const std::string info = CommandOutput("pdfinfo " + Quoted(pdf));
    return std::regex_search(info, match, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(match[1])
                                                                           : 0;
}

struct PdfImage {
    int page;
    int width;
    int height;
};

// The pictures placed on the pages (pdfimages -list), soft masks left out.
inline std::vector<PdfImage> PdfImages(const std::filesystem::path& pdf) {
    std::vector<PdfImage> images;
    const std::string list = CommandOutput("pdfimages -list " + Quoted(pdf));
    const std::regex row(R"(^\s*(\d+)\s+\d+\s+image\s+(\d+)\s+(\d+))");
    std::size_t start = 0;
    for (std::size_t end; (end = list.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = list.substr(start, end - start);
        std::smatch match;
        if (std::regex_search(line, match, row)) {
            images.push_back({std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3])});
        }
    }
    return images;
}

struct PdfWord {
    int page;
    std::string text;
    double xMin, yMin, xMax, yMax;  // points from the page's top left
};

// Every word with its box (pdftotext -bbox).
inline std::vector<PdfWord> PdfWords(const std::filesystem::path& pdf) {
    std::vector<PdfWord> words;
    const std::string html = CommandOutput("pdftotext -bbox " + Quoted(pdf) + " -");
    const std::regex item(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    int page = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), item);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& match = *it;
        if (!match[1].matched) {
            ++page;
            continue;
        }
        words.push_back({page, match[5], std::stod(match[1]), std::stod(match[2]),
                         std::stod(match[3]), std::stod(match[4])});
    }
    return words;
}

// Renders every page to PNG files `prefix`-1.png, `prefix`-2.png, ... (pdftoppm); true when
// it ran.
inline bool RenderPdfPages(const std::filesystem::path& pdf, const std::filesystem::path& prefix,
                           int dotsPerInch = 100) {
    const std::string command = "pdftoppm -png -r " + std::to_string(dotsPerInch) + " " +
                                Quoted(pdf) + " " + Quoted(prefix);
    return std::system(command.c_str()) == 0;
}

}  // namespace testsupport
