// A failure while a trailer's count is compared becomes the matching "invalid" finding, and validation goes on;
// a failure anywhere else ends validation quietly with the findings made so far. The only failure these steps
// can meet is running out of memory, so this test program's operator new can be told to fail once: the first
// allocation of at least a given size after arming throws std::bad_alloc. Unarmed, it is plain malloc.
#include "ValidationTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

//! 0: no failure planned; otherwise the smallest allocation size that fails, once.
std::atomic<std::size_t> failingSize{0};

//! Plans one failed allocation for its lifetime.
class AllocationFailure {
public:
    explicit AllocationFailure(std::size_t size) { failingSize = size; }
    ~AllocationFailure() { failingSize = 0; }
};

} // namespace

// Not inlined, so that the compiler does not pair malloc() and free() across its call sites and warn of a
// mismatch between them and the standard operators.
[[gnu::noinline]] void *operator new(std::size_t size) {
    std::size_t planned = failingSize.load();
    if (planned != 0 && size >= planned && failingSize.compare_exchange_strong(planned, 0))
        throw std::bad_alloc();
    if (void *memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void *memory) noexcept {
    std::free(memory);
}

[[gnu::noinline]] void operator delete(void *memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

using parvolin::test::ErrorLine;
using parvolin::test::FindingLines;
using parvolin::test::IsaHeader;
using parvolin::test::ParseText;

//! Larger than the validator object and any text of a well-formed segment, so that with a count this long,
//! reading the count is the first allocation of the walk to reach this size.
constexpr std::size_t kLargeAllocation = 1024;
const std::string longCount(2 * kLargeAllocation, '0');

struct FailureCase {
    const char *name;
    std::string text;
    std::vector<std::string> lines;
};

class CountComparisonFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CountComparisonFailure, GivesTheInvalidFinding) {
    const auto document = ParseText(GetParam().text);
    std::vector<std::string> lines;
    {
        AllocationFailure failure(kLargeAllocation);
        nxedi::ValidationMessageList list;
        document->Validate(list);
        for (const nxedi::ValidationMessage &message : list)
            lines.push_back(message.Format());
    }
    EXPECT_EQ(lines, GetParam().lines);
}

const std::string gs = "GS*PO*S*R*20101127*1719*1*X*004010~ST*850*0001~";
const std::string unb = "UNB+UNOC:3+S+R+101127:1719+REF1'";
const std::string ung = "UNG+ORDERS+S+R+101127:1719+G1'UNH+1+ORDERS:D:96A:UN'UNT+2+1'";

// Checking goes on after the finding: the last trailer of each file is still checked and found wrong.
INSTANTIATE_TEST_SUITE_P(
    Validation, CountComparisonFailure,
    ::testing::Values(FailureCase{"SegmentCountX12",
                                  IsaHeader() + gs + "SE*" + longCount + "*0001~GE*1*1~IEA*9*000000001~",
                                  {ErrorLine("Segment count is invalid", "SE*" + longCount + "*0001"),
                                   ErrorLine("Group count is wrong", "IEA*9*000000001")}},
                      FailureCase{"TransactionCount",
                                  IsaHeader() + gs + "SE*2*0001~GE*" + longCount + "*1~IEA*9*000000001~",
                                  {ErrorLine("Transaction count is invalid", "GE*" + longCount + "*1"),
                                   ErrorLine("Group count is wrong", "IEA*9*000000001")}},
                      FailureCase{"GroupCountX12",
                                  IsaHeader() + gs + "SE*2*0001~GE*1*1~IEA*" + longCount + "*000000001~ST*850*0002~",
                                  {ErrorLine("Group count is invalid", "IEA*" + longCount + "*000000001"),
                                   ErrorLine("Missing segment before this current segment", "ST*850*0002"),
                                   ErrorLine("Missing IEA segment as last segment")}},
                      FailureCase{"SegmentCountEdifact",
                                  unb + "UNH+1+ORDERS:D:96A:UN'UNT+" + longCount +
                                      "+1'UNZ+1+REF1'UNH+2+ORDERS:D:96A:UN'",
                                  {ErrorLine("Segment count is invalid", "UNT+" + longCount + "+1"),
                                   ErrorLine("Missing segment before this current segment", "UNH+2+ORDERS:D:96A:UN"),
                                   ErrorLine("Missing UNZ segment as last segment")}},
                      FailureCase{"MessageCount",
                                  unb + ung + "UNE+" + longCount + "+G1'UNZ+9+REF1'",
                                  {ErrorLine("Message count is invalid", "UNE+" + longCount + "+G1"),
                                   ErrorLine("Group count is wrong", "UNZ+9+REF1")}},
                      FailureCase{"GroupCountEdifact",
                                  unb + ung + "UNE+1+G1'UNZ+" + longCount + "+REF1'UNH+2+ORDERS:D:96A:UN'",
                                  {ErrorLine("Group count is invalid", "UNZ+" + longCount + "+REF1"),
                                   ErrorLine("Missing segment before this current segment", "UNH+2+ORDERS:D:96A:UN"),
                                   ErrorLine("Missing UNZ segment as last segment")}}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

// A failure outside the count comparisons ends validation: the findings before it stay, no later segment is
// checked and the end check is not made, though this file has no IEA.
TEST(ValidationFailure, EndsValidationQuietly) {
    const std::string longSe = "SE*3*0001*" + std::string(2 * kLargeAllocation, 'x');
    const auto document = ParseText(IsaHeader() + "GS*PO*S*R*20101127*1719*1*X*004010~ST*850*~BEG*00~" + longSe +
                                    "~ST*850*0003~SE*9*0003~");
    nxedi::ValidationMessageList list;
    {
        // The mismatch finding on the long SE needs the segment's text: that allocation fails.
        AllocationFailure failure(kLargeAllocation);
        document->Validate(list);
    }
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list[0].Format(), ErrorLine("Control number is empty for current segment", "ST*850*"));
}

} // namespace
