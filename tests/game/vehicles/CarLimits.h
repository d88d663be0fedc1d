#pragma once

namespace cartest {

// A car description of four wheels that gives every value the end of its
// range the reader takes, as a car of four wheels takes them.
inline const char* const kEveryLimit = R"(
<physics>
  <geometry><wheels count="4" x="-5" y="0" length="5" radius="5" front_min_radius="5" back_min_radius="-5"
             width="5"/></geometry>
  <params>
    <wheels spring1="10125" spring2="10125" damping="303.75"/>
    <speed max_front_speed="100000" max_rear_speed="100000" angle="1000000"/>
    <acceleration front="1000" back="1000" brake="1000000"/>
    <friction front="10000" back="10000" slide="1"/>
    <inertion yaw="1" pitch="-1"/>
  </params>
</physics>)";

}  // namespace cartest
