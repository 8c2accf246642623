#pragma once

#include <fstream>
#include <memory>
#include <string>

namespace nxco {

//! A line-oriented text file, open for reading, writing or both. Lines are written with CR LF.
class TextFile {
public:
    TextFile() = default;
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;
    ~TextFile() { Close(); }

    //! Opens path for reading. Throws ExceptionCo with an empty message when it cannot be read.
    void OpenRead(const std::string &path);
    //! Creates or empties path and opens it for writing, bytes as given. Throws ExceptionCo with an empty
    //! message when it cannot be written.
    void OpenWrite(const std::string &path);

    //! The next line without its LF or CR LF; false once the input is exhausted or was never opened. As the end
    //! of the file is seen only by a read that finds nothing, a file ending in a line break gives one more,
    //! empty line before false.
    bool ReadLine(std::string &line);

    //! Writing throws ExceptionCo when the file is not open for writing.
    void Write(const std::string &text);
    void WriteLine(const std::string &text);
    void WriteLine(const std::string &a, const std::string &b);
    void WriteLine(const std::string &a, const std::string &b, const std::string &c);

    //! Drops the input; flushes and closes the output.
    void Close();

private:
    std::ostream &Output();

    //! Present while open for reading.
    std::unique_ptr<std::ifstream> input;
    //! Present while open for writing.
    std::unique_ptr<std::ofstream> output;
};

} // namespace nxco
