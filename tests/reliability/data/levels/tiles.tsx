<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="tiles" tilewidth="16" tileheight="16" tilecount="8" columns="8">
 <image source="tiles.png" width="128" height="16"/>
 <tile id="0">
  <properties>
   <property name="collision_layer" value="Solid"/>
  </properties>
 </tile>
 <tile id="1">
  <properties>
   <property name="collision_layer" value="Solid"/>
  </properties>
 </tile>
 <tile id="2">
  <properties>
   <property name="collision_layer" value="Solid"/>
  </properties>
 </tile>
 <tile id="3">
  <properties>
   <property name="collision_layer" value="OneWay"/>
  </properties>
 </tile>
 <tile id="4">
  <properties>
   <property name="collision_layer" value="Ladder"/>
  </properties>
 </tile>
 <tile id="5">
  <properties>
   <property name="collision_layer" value="Bumper"/>
  </properties>
 </tile>
</tileset>
