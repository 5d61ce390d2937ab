#include "console/FrameAssembler.h"

#include <algorithm>

#include "meter/FFunct.h"

namespace {

constexpr std::uint8_t kStart = 0x68;
constexpr std::uint8_t kRelayStart = 0xAA;
constexpr std::uint8_t kEnd = 0x16;
constexpr std::uint8_t kEventEnd = 0x96;

}  // namespace

void TFrameAssembler::Feed(TAssemblerMode mode, const std::uint8_t* bytes, int count, int pending,
                           TAssemblerSink& sink)
{
    // A burst of the listening or request mode may leave the index anywhere up to the buffer's
    // end; the frame assemblers index only below kIndexLimit.
    const bool bounded = mode == TAssemblerMode::Listen || mode == TAssemblerMode::Request;
    if (mode != LastMode || RxIndex >= (bounded ? kRxBufferSize + 1 : kIndexLimit))
        Reset();
    LastMode = mode;
    switch (mode) {
    case TAssemblerMode::Normal: FeedNormal(bytes, count, pending, sink); break;
    case TAssemblerMode::Display645: FeedDisplay645(bytes, count, sink); break;
    case TAssemblerMode::Carrier: FeedCarrier(bytes, count, sink); break;
    case TAssemblerMode::Listen: FeedListen(bytes, count, pending, sink); break;
    case TAssemblerMode::Request: FeedRequest(bytes, count, pending, sink); break;
    }
}

void TFrameAssembler::ResetReceiver(int start)
{
    FrameStart = start;
    if (start == -1) {
        RxSum = 0;
        RxIndex = 0;
    }
}

void TFrameAssembler::Reset()
{
    std::fill(std::begin(RxBuffer), std::end(RxBuffer), 0);
    RxIndex = 0;
    FrameStart = -1;
    RelayStart = -1;
    RxSum = 0;
    RelayLength = 0;
    DisplayState = 1;
    DisplayStart = 0;
    DisplayLength = 0;
    RequestStart = -1;
    Discarding = false;
}

void TFrameAssembler::FrameGap(bool carrierDisplay, TAssemblerSink& sink)
{
    // The read that ended the burst may have expected more bytes that never came: the gap
    // ends the burst, and the count of what was dropped is not lost with it.
    if (Discarding) {
        Discarding = false;
        sink.BurstOverflowEnded(DiscardMode, DroppedBytes);
    }
    // Likewise a listening burst still held in the buffer: the gap ends it, and it is shown as
    // it stands rather than cleared unseen. Bytes a read announced as pending that come after
    // the gap then start a burst of their own.
    if (LastMode == TAssemblerMode::Listen && RxIndex > 0) {
        sink.ListenBurst(RxBuffer, RxIndex - 1);
        ClearBurst();
        RxIndex = 0;
    }
    if (!carrierDisplay) {
        // The listening display relies on zeros after a burst: clear what the gap cuts off.
        ClearBurst();
        ResetReceiver(-1);
        DisplayState = 1;
        RequestStart = -1;
        Discarding = false;
    }
    RelayStart = -1;
}

bool TFrameAssembler::ChecksumGood(int start, int end) const
{
    return ByteSum(RxBuffer + start, end - 1 - start) == RxBuffer[end - 1];
}

void TFrameAssembler::FeedNormal(const std::uint8_t* bytes, int count, int pending,
                                 TAssemblerSink& sink)
{
    for (int j = 0; j < count; ++j) {
        const std::uint8_t b = bytes[j];
        const bool last = j == count - 1 && pending == 0;
        const int i = RxIndex;
        RxBuffer[i] = b;
        bool restarted = false;

        if (FrameStart < 0 && RelayStart < 0) {
            if (b == kStart) {
                FrameStart = i;
                RxSum = kStart;
            } else if (b == kRelayStart) {
                RelayStart = i;
                RelayLength = 0;
            } else if (last) {
                sink.BurstDropped(RxBuffer, i + 1, nullptr, true);
                RelayStart = -1;
                ResetReceiver(-1);
                return;
            }
        } else if (FrameStart < 0) {
            const int l = RxBuffer[RelayStart + 1];
            if (i - RelayStart == l + 2) {
                const bool ended = b == kEnd;
                if (ended) {
                    RelayLength = l;
                    std::copy(RxBuffer + RelayStart, RxBuffer + RelayStart + l + 3, RelayFrame);
                }
                RelayStart = -1;
                ResetReceiver(-1);
                sink.RelayAssembled(ended);
                return;
            }
            if (last) {
                sink.BurstDropped(RxBuffer, i + 1, nullptr, true);
                RelayStart = -1;
                ResetReceiver(-1);
                return;
            }
        } else {
            RxSum += b;
            const int k = i - FrameStart;
            const int l = k >= 9 ? RxBuffer[FrameStart + 9] : -1;
            const bool atEnd = l >= 0 && k == l + 11;
            const bool sumGood = atEnd && ChecksumGood(FrameStart, i);
            const char* error = nullptr;
            if (b == kEnd && atEnd && sumGood) {
                const int start = FrameStart;
                ResetReceiver(-1);
                sink.FrameAssembled(RxBuffer + start, k + 1);
                restarted = true;
            } else if (last && b != kEnd) {
                error = "<-没有结束符";
            } else if (last && !atEnd) {
                error = "<-长度不符";
            } else if (b == kEnd && atEnd) {
                error = "<-校验和错误";
            } else if (l >= 0 && k > l + 11) {
                sink.BurstDropped(RxBuffer, i + 1, "<-长度超", false);
                ResetReceiver(-1);
                restarted = true;
            }
            if (error) {
                sink.BurstDropped(RxBuffer, i + 1, error, true);
                RelayStart = -1;
                ResetReceiver(-1);
                return;
            }
        }
        if (!restarted && ++RxIndex >= kIndexLimit) {
            ResetReceiver(-1);
            RelayStart = -1;
        }
    }
}

// Every 68H of the burst may start a frame, and a frame is found wherever it starts: at each 16H
// the earliest 68H whose frame ends here (second 68H, length, checksum) gives the frame. So a
// frame is answered whatever bytes it carries (a checksum or a datum of 68H is its own byte up to
// its end position) and whatever came before it in the burst: noise with a 68H, a frame cut short
// or one whose length byte was hit, a frame the meter refused. DisplayStart is the earliest 68H
// that may still start a frame; the bytes before it are dropped.
void TFrameAssembler::FeedDisplay645(const std::uint8_t* bytes, int count, TAssemblerSink& sink)
{
    for (int j = 0; j < count; ++j) {
        const std::uint8_t b = bytes[j];
        if (DisplayState == 1) {
            if (b != kStart)
                continue;  // nothing to keep before a frame's first byte
            RxIndex = 0;
            DisplayStart = 0;
            DisplayState = 2;
        }
        const int i = RxIndex++;
        RxBuffer[i] = b;
        if (b == kEnd) {
            for (int s = DisplayStart; s <= i - 11; ++s) {
                if (RxBuffer[s] != kStart || RxBuffer[s + 7] != kStart || i - s != RxBuffer[s + 9] + 11 ||
                    !ChecksumGood(s, i))
                    continue;
                // Answered or refused, the frame is over and the read goes on after it.
                DisplayState = 1;
                DisplayStart = 0;
                RxIndex = 0;
                sink.DisplayFrameAssembled(RxBuffer + s, i - s + 1);
                break;
            }
            if (DisplayState == 1)
                continue;
        }
        // The earliest start that can still make a frame: a 68H whose second 68H came and whose
        // end position is not passed.
        while (DisplayStart < RxIndex) {
            const int s = DisplayStart, k = i - s;
            const bool alive = RxBuffer[s] == kStart && (k < 7 || RxBuffer[s + 7] == kStart) &&
                               (k < 9 || k < RxBuffer[s + 9] + 11);
            if (alive)
                break;
            ++DisplayStart;
        }
        if (DisplayStart == RxIndex) {
            DisplayState = 1;
            RxIndex = 0;
            DisplayStart = 0;
            continue;
        }
        DisplayState = i - DisplayStart >= 7 ? 3 : 2;
        if (RxIndex >= kIndexLimit) {
            // The bytes still needed go to the buffer's start: a frame is at most 267 bytes, and
            // DisplayStart is never further back than that.
            std::copy(RxBuffer + DisplayStart, RxBuffer + RxIndex, RxBuffer);
            RxIndex -= DisplayStart;
            DisplayStart = 0;
        }
    }
}

void TFrameAssembler::FeedCarrier(const std::uint8_t* bytes, int count, TAssemblerSink& sink)
{
    for (int j = 0; j < count; ++j) {
        const std::uint8_t b = bytes[j];
        const int i = RxIndex;
        RxBuffer[i] = b;
        bool restarted = false;
        // A frame whose end position passed without an end byte is given up, so that one bad
        // frame does not hide the following ones (this mode keeps its state across gaps).
        if (DisplayState == 3 && i - DisplayStart > DisplayLength + 1)
            DisplayState = 1;
        if (DisplayState == 1) {
            if (b == kRelayStart) {
                DisplayStart = i;
                DisplayState = 2;
            }
        } else if (DisplayState == 2) {
            if (b == kRelayStart) {
                DisplayStart = i;  // a run of AAH: the frame starts at the last one
            } else {
                DisplayLength = b;
                DisplayState = 3;
            }
        } else if (i - DisplayStart == DisplayLength + 1) {
            if (b == kEnd || b == kEventEnd) {
                sink.CarrierFrameAssembled(RxBuffer + DisplayStart, DisplayLength + 2);
                DisplayState = 1;
                DisplayLength = 0;
                DisplayStart = 0;
                RxIndex = 0;
                restarted = true;
            } else if (b == kRelayStart) {
                DisplayStart = i;
                DisplayState = 2;
            }
        }
        if (!restarted && ++RxIndex >= kIndexLimit) {
            DisplayState = 1;
            RxIndex = 0;
        }
    }
}

void TFrameAssembler::ClearBurst()
{
    std::fill(RxBuffer, RxBuffer + std::min(RxIndex + 1, kRxBufferSize), 0);
}

bool TFrameAssembler::StoreBounded(TAssemblerMode mode, std::uint8_t b, bool last,
                                   TAssemblerSink& sink)
{
    if (Discarding) {
        ++DroppedBytes;
        if (last) {
            Discarding = false;
            sink.BurstOverflowEnded(mode, DroppedBytes);
        }
        return false;
    }
    if (RxIndex >= kRxBufferSize) {
        sink.BurstOverflow(mode, RxBuffer, kRxBufferSize);
        std::fill(std::begin(RxBuffer), std::end(RxBuffer), 0);
        RxIndex = 0;
        if (mode == TAssemblerMode::Request)
            ResetRequest();
        DroppedBytes = 1;
        DiscardMode = mode;
        Discarding = !last;
        if (last)
            sink.BurstOverflowEnded(mode, DroppedBytes);
        return false;
    }
    RxBuffer[RxIndex] = b;
    return true;
}

void TFrameAssembler::FeedListen(const std::uint8_t* bytes, int count, int pending,
                                 TAssemblerSink& sink)
{
    for (int j = 0; j < count; ++j) {
        const bool last = j == count - 1 && pending == 0;
        if (!StoreBounded(TAssemblerMode::Listen, bytes[j], last, sink))
            continue;
        if (last) {
            sink.ListenBurst(RxBuffer, RxIndex);
            ClearBurst();
            RxIndex = 0;
        } else {
            ++RxIndex;
        }
    }
}

void TFrameAssembler::ResetRequest()
{
    RxIndex = 0;
    RxSum = 0;
    RequestStart = -1;
}

void TFrameAssembler::FeedRequest(const std::uint8_t* bytes, int count, int pending,
                                  TAssemblerSink& sink)
{
    for (int j = 0; j < count; ++j) {
        const std::uint8_t b = bytes[j];
        const bool last = j == count - 1 && pending == 0;
        if (!StoreBounded(TAssemblerMode::Request, b, last, sink))
            continue;
        const int i = RxIndex;
        if (RequestStart < 0 && b == kStart) {
            RequestStart = i;
            RxSum = 0;
        }
        if (RequestStart >= 0) {
            RxSum += b;
            const int k = i - RequestStart;
            if (b == kEnd && k >= 11 && k == RxBuffer[RequestStart + 9] + 11 &&
                ChecksumGood(RequestStart, i)) {
                sink.RequestAssembled(RxBuffer, i, RequestStart);
                ResetRequest();
                return;
            }
        }
        if (last) {
            ResetRequest();
            sink.RequestBurstEnded();
        } else {
            ++RxIndex;
        }
    }
}
