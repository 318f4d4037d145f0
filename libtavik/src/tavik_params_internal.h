#pragma once
// JSON form of the parameter records, shared by the set and get commands (C++ only).

#include <cJSON.h>
#include <stdint.h>

#include "tavik_params.h"

// Add every present field of a set record to `params`, in record order. False when the JSON
// library fails; `params` then holds part of the fields and is freed with its request.
bool tavik_write_sys_params(cJSON* params, const sys_params_t* record);
bool tavik_write_net_params(cJSON* params, const net_params_t* record);
bool tavik_write_radar_app_params(cJSON* params, const radar_app_params_t* record);

// Fill a cleared read-back record from a reply's "result" by the roles the session holds.
void tavik_read_sys_params_info(sys_params_info_t* out, const cJSON* result, uint8_t roles);
void tavik_read_net_params_info(net_params_info_t* out, const cJSON* result, uint8_t roles);
void tavik_read_radar_app_params_reply(tavik_radar_app_params_reply* out, const cJSON* result, uint8_t roles);

// One zone as {"id", "coordinates", "agl_max"}; null when the JSON library fails.
cJSON* tavik_zone_mask_json(const zone_mask_t* zone);

// A JSON number truncated toward zero and cut to its low `bits` bits (at most 32); NaN, infinities
// and non-numbers give 0.
uint32_t tavik_json_number_bits(const cJSON* item, unsigned bits);
// A JSON number rounded to single precision; a non-number gives NaN.
float tavik_json_item_float(const cJSON* item);
