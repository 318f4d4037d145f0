/*
 * Holds two X-macro lists that produce no code by themselves: a user defines a macro with four
 * arguments, passes its name as X, and gets one expansion per parameter in row order. Everything
 * built from one list therefore agrees on names, kinds and order, and a row added here reaches
 * each expansion at the next build. Kind and group are bare tokens, so an expanding macro has to
 * handle each one that occurs in the list it is given. The size is 0 in rows that are not TEXT; a
 * TEXT size counts the terminating zero, so 21 leaves room for 20 characters.
 */
#pragma once
// The system and network parameters, once each, in the radar's order. The set records, the
// read-back records, the JSON writer and reader and the name:value parser all expand these lists.
//
// X(kind, key, group, text_size)
//   kind   U8, U16, U32 unsigned integers, F32 float, BOOL bool, TEXT char[text_size]
//   group  P every session (public group); SI super-user group and internal group; I internal
//          group (CORVANE_ONLY)
// C-compatible: the public records are built from them.

#define TAVIK_SYS_PARAMS(X)                                                                                  \
    X(U32, fpga_low_fifo_thresh, I, 0)                                                                       \
    X(U32, fpga_fifo_full_thresh, I, 0)                                                                      \
    X(U32, fpga_low_fifo_thresh_calibration, I, 0)                                                           \
    X(U32, fpga_fifo_full_thresh_calibration, I, 0)                                                          \
    X(F32, SYSTEM_TX_TR_ON_DELAY_FROM_PRI_START_NS, I, 0)                                                    \
    X(F32, SYSTEM_TX_TR_OFF_DELAY_FROM_PULSE_END_NS, I, 0)                                                   \
    X(F32, SYSTEM_TX_BIAS_ON_DELAY_FROM_PRI_START_NS, I, 0)                                                  \
    X(F32, SYSTEM_TX_BIAS_OFF_DELAY_FROM_PULSE_END_NS, I, 0)                                                 \
    X(F32, SYSTEM_TX_EN_ON_DELAY_FROM_PRI_START_NS, I, 0)                                                    \
    X(F32, SYSTEM_TX_EN_OFF_DELAY_FROM_PULSE_END_NS, I, 0)                                                   \
    X(F32, SYSTEM_TX_PULSE_GATE_ON_DELAY_FROM_PRI_START_NS, I, 0)                                            \
    X(F32, SYSTEM_TX_PULSE_GATE_OFF_DELAY_FROM_PULSE_END_NS, I, 0)                                           \
    X(F32, SYSTEM_DAC_ON_DELAY_FROM_PRI_START_NS, I, 0)                                                      \
    X(F32, SYSTEM_TX_25MHZ_UDCX_DELAY_NS, I, 0)                                                              \
    X(F32, SYSTEM_TX_50MHZ_UDCX_DELAY_NS, I, 0)                                                              \
    X(F32, SYSTEM_TX_100MHZ_UDCX_DELAY_NS, I, 0)                                                             \
    X(F32, SYSTEM_TX_200MHZ_UDCX_DELAY_NS, I, 0)                                                             \
    X(F32, SYSTEM_RX_25MHZ_UDCX_DELAY_NS, I, 0)                                                              \
    X(F32, SYSTEM_RX_50MHZ_UDCX_DELAY_NS, I, 0)                                                              \
    X(F32, SYSTEM_RX_100MHZ_UDCX_DELAY_NS, I, 0)                                                             \
    X(F32, SYSTEM_RX_200MHZ_UDCX_DELAY_NS, I, 0)                                                             \
    X(F32, SYSTEM_DIGITAL_TX_TO_ANALOG_TX_DELAY_NS, I, 0)                                                    \
    X(F32, SYSTEM_ANALOG_RX_TO_DIGITAL_RX_DELAY_NS, I, 0)                                                    \
    X(F32, SYSTEM_STC_TRANSITION_1_NS, I, 0)                                                                 \
    X(F32, SYSTEM_STC_TRANSITION_2_NS, I, 0)                                                                 \
    X(F32, SYSTEM_STC_TRANSITION_3_NS, I, 0)                                                                 \
    X(F32, SYSTEM_STC_TRANSITION_1_ANALOG_CORRECTION_OFFSET_NS, I, 0)                                        \
    X(F32, SYSTEM_STC_TRANSITION_2_ANALOG_CORRECTION_OFFSET_NS, I, 0)                                        \
    X(F32, SYSTEM_STC_TRANSITION_3_ANALOG_CORRECTION_OFFSET_NS, I, 0)                                        \
    X(BOOL, led_indicators_enabled, P, 0)                                                                    \
    X(U32, status_packet_period, P, 0)                                                                       \
    X(BOOL, gnss_module_present, I, 0)                                                                       \
    X(TEXT, gnss_module_config, I, 21)                                                                       \
    X(TEXT, gnss_module_serial_num, I, 17)                                                                   \
    X(TEXT, vdom_pps_source, P, 20)                                                                          \
    X(BOOL, cbit_enable, I, 0)                                                                               \
    X(U32, ant_asic_drive_error_threshold, I, 0)                                                             \
    X(U32, ant_asic_drive_warning_threshold, I, 0)                                                           \
    X(U32, ant_asic_error_threshold, I, 0)                                                                   \
    X(U32, ant_asic_warning_threshold, I, 0)                                                                 \
    X(TEXT, loglevel, SI, 9)                                                                                 \
    X(TEXT, logcat_list, SI, 1025)                                                                           \
    X(BOOL, persist_logs, SI, 0)

#define TAVIK_NET_PARAMS(X)                                                                                  \
    X(TEXT, address_1G, P, 25)                                                                               \
    X(TEXT, netmask_1G, P, 25)                                                                               \
    X(TEXT, gateway_1G, P, 25)                                                                               \
    X(TEXT, dns_primary_1G, P, 25)                                                                           \
    X(TEXT, dns_secondary_1G, P, 25)                                                                         \
    X(TEXT, hostname_1G, P, 33)                                                                              \
    X(TEXT, search_domain_1G, P, 257)                                                                        \
    X(TEXT, ntp_primary_1G, P, 25)                                                                           \
    X(TEXT, ntp_secondary_1G, P, 25)                                                                         \
    X(TEXT, ntp_tertiary_1G, P, 25)                                                                          \
    X(U16, syslog_port_1G, P, 0)                                                                             \
    X(TEXT, syslog_host_1G, P, 25)                                                                           \
    X(U16, locator_port, P, 0)                                                                               \
    X(U16, command_port, P, 0)                                                                               \
    X(U16, kinematics_input_port, P, 0)                                                                      \
    X(U16, status_port, P, 0)                                                                                \
    X(U16, kinematics_port, P, 0)                                                                            \
    X(U16, beams_port, P, 0)                                                                                 \
    X(U16, cookies_port, P, 0)                                                                               \
    X(U16, detections_port, P, 0)                                                                            \
    X(U16, tracks_port, P, 0)                                                                                \
    X(BOOL, tracks_extended, P, 0)                                                                           \
    X(BOOL, tracks_output_report_all_tracks_enable, P, 0)                                                    \
    X(F32, tracks_output_rate_hz, P, 0)                                                                      \
    X(TEXT, tracks_schema_generation, P, 5)                                                                  \
    X(U16, measurements_port, P, 0)                                                                          \
    X(TEXT, address_10G, P, 25)                                                                              \
    X(TEXT, netmask_10G, P, 25)                                                                              \
    X(TEXT, map_source_10G, I, 9)                                                                            \
    X(TEXT, gateway_10G, P, 25)                                                                              \
    X(U16, rvmap_port_10G, P, 0)                                                                             \
    X(TEXT, rvmap_address_10G, P, 25)                                                                        \
    X(TEXT, address_40G, I, 25)                                                                              \
    X(TEXT, netmask_40G, I, 25)                                                                              \
    X(TEXT, gateway_40G, I, 25)                                                                              \
    X(TEXT, debug_destination_40G, I, 25)                                                                    \
    X(U16, debug_port_40G, I, 0)                                                                             \
    X(TEXT, arp_init_ip_40G, I, 25)                                                                          \
    X(TEXT, arp_init_mac_40G, I, 18)                                                                         \
    X(TEXT, gps_data_rate, P, 14)                                                                            \
    X(BOOL, gps_time_disable, P, 0)                                                                          \
    X(TEXT, imu_data_rate, P, 14)                                                                            \
    X(U8, keep_alive_count, SI, 0)
