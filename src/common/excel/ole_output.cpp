/*
 * Streams bytes into one child stream of an OLE2 compound file through libgsf. The constructor
 * opens three nested outputs: the disk file, the compound container on it and the stream inside.
 * Written bytes gather in a memory buffer that reaches the stream in large pieces. A caller writes
 * as often as needed and then commits once; an error or destruction before that goes through
 * abandon(), which releases whatever is still open, innermost first.
 */
#include "common/excel/ole_output.h"

#include <gsf/gsf.h>

#include <mutex>
#include <stdexcept>

namespace zepra::excel::detail {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

std::string saveError(const std::filesystem::path& path, const std::string& reason)
{
    return "Não foi possível gravar o arquivo \"" + path.string() + "\": " + reason;
}

}  // namespace

OleStreamSink::OleStreamSink(const std::filesystem::path& path, const char* streamName,
                             const std::array<std::uint8_t, 16>& rootClassId)
    : path_(path)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { gsf_init(); });

    GError* error = nullptr;
    file_ = gsf_output_stdio_new(path.c_str(), &error);
    if (file_ == nullptr) {
        const std::string reason = error != nullptr ? error->message : "erro desconhecido";
        if (error != nullptr)
            g_error_free(error);
        throw std::runtime_error(saveError(path_, reason));
    }
    ole_ = gsf_outfile_msole_new(file_);
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(ole_), rootClassId.data());
    stream_ = gsf_outfile_new_child(ole_, streamName, FALSE);
    if (stream_ == nullptr) {
        // The destructor does not run for an object whose constructor throws, so the outputs
        // opened so far are released here.
        abandon();
        throw std::runtime_error(saveError(path_, "falha ao criar o fluxo do documento"));
    }
    buffer_.reserve(kBufferSize);
}

OleStreamSink::~OleStreamSink()
{
    abandon();
}

void OleStreamSink::write(const std::uint8_t* data, std::size_t size)
{
    if (stream_ == nullptr)
        throw std::logic_error("write after commit");
    position_ += size;
    // Flushing first keeps the bytes in order. With 60,000 bytes buffered, a write of 10,000 would
    // pass 65,536, so the 60,000 go out and the 10,000 start a new buffer. A block of 65,536 or
    // more finds the buffer empty after this step and can go straight to the stream.
    if (buffer_.size() + size > kBufferSize)
        flushBuffer();
    if (size >= kBufferSize) {
        if (!gsf_output_write(stream_, size, data))
            fail("falha de escrita");
        return;
    }
    buffer_.append(reinterpret_cast<const char*>(data), size);
}

void OleStreamSink::flushBuffer()
{
    if (buffer_.empty())
        return;
    if (!gsf_output_write(stream_, buffer_.size(),
                          reinterpret_cast<const guint8*>(buffer_.data())))
        fail("falha de escrita");
    buffer_.clear();
}

void OleStreamSink::commit()
{
    flushBuffer();
    const bool streamClosed = gsf_output_close(stream_);
    g_object_unref(stream_);
    // Clearing the pointer keeps abandon() from closing the stream a second time and makes a later
    // write() throw.
    stream_ = nullptr;
    if (!streamClosed)
        fail("falha ao fechar o fluxo do documento");
    // Closing the compound file also closes (and renames) the file below it.
    gsf_output_close(GSF_OUTPUT(ole_));
    g_object_unref(ole_);
    ole_ = nullptr;
    if (!gsf_output_is_closed(file_))
        gsf_output_close(file_);
    const GError* error = gsf_output_error(file_);
    // The GError belongs to file_, so its text is copied before the reference is dropped.
    const std::string reason = error != nullptr ? error->message : "";
    g_object_unref(file_);
    file_ = nullptr;
    if (error != nullptr)
        throw std::runtime_error(saveError(path_, reason));
}

void OleStreamSink::fail(const std::string& reason)
{
    std::string detail = reason;
    if (file_ != nullptr) {
        // The libgsf error is read before abandon(), which may put its own "abandoned" error on
        // the file and then releases it.
        if (const GError* error = gsf_output_error(file_); error != nullptr)
            detail += std::string(": ") + error->message;
        else if (stream_ != nullptr)
            if (const GError* streamError = gsf_output_error(stream_); streamError != nullptr)
                detail += std::string(": ") + streamError->message;
    }
    abandon();
    throw std::runtime_error(saveError(path_, detail));
}

void OleStreamSink::abandon() noexcept
{
    // A null file_ means everything is already released, which makes the destructor harmless after
    // commit() or fail().
    if (file_ == nullptr)
        return;
    // An error on the file makes libgsf drop its temporary file instead of renaming it.
    if (gsf_output_error(file_) == nullptr)
        gsf_output_set_error(file_, 0, "abandoned");
    if (stream_ != nullptr) {
        gsf_output_close(stream_);
        g_object_unref(stream_);
        stream_ = nullptr;
    }
    if (ole_ != nullptr) {
        gsf_output_close(GSF_OUTPUT(ole_));
        g_object_unref(ole_);
        ole_ = nullptr;
    }
    if (!gsf_output_is_closed(file_))
        gsf_output_close(file_);
    g_object_unref(file_);
    file_ = nullptr;
}

}  // namespace zepra::excel::detail
