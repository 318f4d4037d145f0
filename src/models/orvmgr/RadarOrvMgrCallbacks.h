/*
 * Declares the entry points that the tavik library calls back into: one for the connection, one
 * for each command's reply, and the data ports' connect and read callbacks. A reply brings back
 * the identifier its command was sent with, and the manager uses it to match the reply to the
 * command in flight. A read callback brings the identifier of its subscription, which must equal
 * the writer identifier of the packet buffer before anything is stored. The functions are static
 * because the library takes plain function pointers and knows no object.
 */
#pragma once

#include "models/orvmgr/RadarOrvMgrModel.h"

#include <tavik.h>
#include <tavik_super_user_cmds.h>
#include <tavik_user_cmds.h>

namespace kelda {

// The tavik library's callbacks of the Orvel managers. They run on a context's loop thread, find their
// manager by the context's name and reach the GUI thread only through the model's queued signals and its
// packet buffers.
struct OrvCallbacks {
    // The callbacks use the result at once, so a context must lead to its manager for as long as
    // its callbacks can run.
    static RadarOrvMgrModel* modelOf(tavik_context* ctx);

    static void connectCallback(tavik_context* ctx, int status);

    // A zero `status` with a null `record` is still answered as a failure, since the response is
    // built from the record.
    static void getIdnReplyCallback(tavik_context* ctx, int status, int32_t id, const radar_idn_t* record);
    static void startRadarReplyCallback(tavik_context* ctx, int status, int32_t id);
    static void stopRadarReplyCallback(tavik_context* ctx, int status, int32_t id);
    static void enterServiceReplyCallback(tavik_context* ctx, int status, int32_t id);
    static void exitServiceReplyCallback(tavik_context* ctx, int status, int32_t id);
    static void queryFaultReplyCallback(tavik_context* ctx, int status, int32_t id,
                                        const fault_info_t* record);
    static void getVersionsReplyCallback(tavik_context* ctx, int status, int32_t id,
                                         const radar_versions_t* record);
    static void getTracksOutputRateReplyCallback(tavik_context* ctx, int status, int32_t id,
                                                 const net_params_info_t* record);
    static void checkSystimeReplyCallback(tavik_context* ctx, int status, int32_t id,
                                          const systime_t* record);
    static void getInsDataReplyCallback(tavik_context* ctx, int status, int32_t id, const ins_data_t* record);
    static void programAckCallback(tavik_context* ctx, int status, int32_t id);
    // Ends a program request just as programAckCallback does: only `status` and `id` count, the
    // contents of `ack` are not read.
    static void kinematicsAckCallback(tavik_context* ctx, int status, int32_t id,
                                      const kinematics_ack_t* ack);

    static void trackReadCallback(tavik_context* ctx, int status, int32_t subId,
                                  const uint8_t* const* packets, uint64_t count);
    static void detReadCallback(tavik_context* ctx, int status, int32_t subId, const uint8_t* const* packets,
                                uint64_t count);
    static void measReadCallback(tavik_context* ctx, int status, int32_t subId, const uint8_t* const* packets,
                                 uint64_t count);
    static void kinemReadCallback(tavik_context* ctx, int status, int32_t subId,
                                  const uint8_t* const* packets, uint64_t count);
    static void statusReadCallback(tavik_context* ctx, int status, int32_t subId,
                                   const uint8_t* const* packets, uint64_t count);
    static void trackConnectCallback(tavik_context* ctx, int status);
    static void detConnectCallback(tavik_context* ctx, int status);
    static void measConnectCallback(tavik_context* ctx, int status);
    static void kinemConnectCallback(tavik_context* ctx, int status);
    static void statusConnectCallback(tavik_context* ctx, int status);
    // Beams and cookies have no read callback: they are subscribed with a null one, only to be
    // recorded.
    static void beamsConnectCallback(tavik_context* ctx, int status);
    static void cookiesConnectCallback(tavik_context* ctx, int status);
};

} // namespace kelda
