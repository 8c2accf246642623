#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace nxdict {

//! What the X12 structures take from the pyx12 maps (data/x12/pyx12/): `maps.xml` names a map file for each
//! version, release and industry identifier (GS08, ST03) and functional group; each map gives a transaction set's
//! loops and segments in order with usage and repeats, and each segment use its elements with usage, position and
//! valid codes; `dataele.xml` gives each data element's type and lengths.
class Pyx12Structure {
public:
    struct Element {
        std::string label; //!< "NM101", "CLM05-01"
        std::string id;    //!< data element or composite: "98", "C023"
        std::string name;
        char usage = 'S'; //!< R (required), S (situational), N (not used)
        std::string type; //!< N0..N9, R, DT, TM, ID, AN, B; empty for a composite
        int minLength = 0;
        int maxLength = 0;
        std::vector<std::string> codes;
        std::vector<Element> components; //!< of a composite
    };
    //! One line of a transaction set: a segment use (with its elements) or the start of a loop, in map order;
    //! `depth` counts the loops the line stands in (a loop's own line counts its enclosing loops only).
    struct Line {
        int depth = 0;
        std::string loop; //!< the loop's id ("2000A"); empty for a segment
        std::string tag;  //!< the segment's tag; empty for a loop
        std::string name;
        bool required = false;
        long maxUse = 1;
        std::string position; //!< "0100"
        std::vector<Element> elements;
    };
    struct Transaction {
        std::string directory; //!< the guide ("005010X222A1") or the base standard ("004010")
        std::string type;      //!< ST01: "837"
        std::string file;
        std::vector<Line> lines;
    };

    //! The most repeats a source's "&gt;1" (unbounded) stands for.
    static constexpr long kUnbounded = 99999999;

    //! Reads maps.xml, dataele.xml and every map maps.xml names, from `folder`. Throws std::runtime_error
    //! naming the file when one cannot be read.
    void Read(const std::filesystem::path &folder);
    //! The map files Read reads, in order.
    static std::vector<std::filesystem::path> Inputs(const std::filesystem::path &folder);

    const std::vector<Transaction> &Transactions() const { return transactions; }

private:
    std::vector<Transaction> transactions;

    friend class Pyx12Reader;
};

} // namespace nxdict
