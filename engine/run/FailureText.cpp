#include "engine/run/FailureText.h"

#include "common/ExceptionCo.h"
#include "storage/ExceptionEdi.h"
#include "storage/ExceptionSl.h"

namespace nxedi {

FailureReport CurrentFailure(const char *unexpected) {
    try {
        throw;
    } catch (const ExceptionEdi &failure) {
        return {failure.GetString(), {}};
    } catch (const nxsl::ExceptionSl &failure) {
        return {failure.GetString(), failure.GetDetail()};
    } catch (nxco::ExceptionCo *failure) {
        // The byte buffer's one failure is thrown as a heap pointer; the catcher owns it.
        delete failure;
        return {unexpected, {}};
    } catch (...) {
        return {unexpected, {}};
    }
}

std::string CurrentFailureText(const char *unexpected) {
    return CurrentFailure(unexpected).text;
}

std::string CurrentFailureLines(const char *unexpected) {
    return CurrentFailure(unexpected).Lines();
}

} // namespace nxedi
