// A sink that hands every output call to two sinks in turn: a trace beside the model, for
// instance. The record break's answer is the first sink's; the second's is ignored.
#ifndef MPP_HOST_TEE_SINK_H
#define MPP_HOST_TEE_SINK_H

#include "host/model/forwarding_sink.h"

namespace mpp::host {

class TeeSink : public ForwardingSink {
public:
    TeeSink(OutputSink* first, OutputSink* second) : ForwardingSink(first, second) {}
};

}  // namespace mpp::host

#endif
